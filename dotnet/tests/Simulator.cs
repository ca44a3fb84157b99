// The simulator beside the library under test, driven through its control functions: the same
// file the library loaded, so both see one world.
using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

namespace Korvel.Tests
{
    sealed class Simulator
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int LoadField(byte[] path, byte[] error, UIntPtr size);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate void LoadDemoField();

        readonly LoadField loadField;
        readonly LoadDemoField loadDemoField;

        public Simulator(string libraryPath)
        {
            string name = Platform.IsWindows ? "stapi.dll" : "libstapi.so";
            NativeLibrary sim = NativeLibrary.Load(Path.Combine(Path.GetDirectoryName(libraryPath), name));
            loadField = sim.Bind<LoadField>("stsim_load_field");
            loadDemoField = sim.Bind<LoadDemoField>("stsim_load_demo_field");
        }

        public void DemoField()
        {
            loadDemoField();
        }

        /// <summary>Replaces the world by a field file of these lines, written into `folder`.</summary>
        public void Field(string folder, string text)
        {
            string path = Path.Combine(folder, "field.txt");
            File.WriteAllText(path, text);
            var error = new byte[256];
            if (loadField(Encoding.UTF8.GetBytes(path + "\0"), error, new UIntPtr(256)) != 1)
            {
                throw new InvalidOperationException("field not loaded: " +
                                                    Encoding.ASCII.GetString(error).TrimEnd('\0'));
            }
        }
    }
}
