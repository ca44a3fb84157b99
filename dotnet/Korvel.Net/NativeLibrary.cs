// The library loaded by path and its exports bound by name: dlopen/dlsym on Linux, LoadLibraryW
// and GetProcAddress on Windows. Binding at run time lets one assembly serve both platforms and
// WriteTag's two symbols, and lets the binding choose which file it loads.
using System;
using System.ComponentModel;
using System.IO;
using System.Runtime.InteropServices;

namespace Korvel
{
    static class Platform
    {
        public static readonly bool IsWindows =
            Environment.OSVersion.Platform == PlatformID.Win32NT;
    }

    sealed class NativeLibrary
    {
        readonly IntPtr handle;

        public string Path { get; private set; }

        NativeLibrary(IntPtr handle, string path)
        {
            this.handle = handle;
            Path = path;
        }

        public static NativeLibrary Load(string path)
        {
            IntPtr handle = Platform.IsWindows ? Kernel32.LoadLibraryW(path)
                                               : Dl.dlopen(path, Dl.RTLD_NOW);
            if (handle == IntPtr.Zero)
            {
                throw new DllNotFoundException(string.Format("cannot load {0}: {1}", path,
                                                             LastError()));
            }
            return new NativeLibrary(handle, path);
        }

        public T Bind<T>(string symbol) where T : class
        {
            IntPtr address = Platform.IsWindows ? Kernel32.GetProcAddress(handle, symbol)
                                                : Dl.dlsym(handle, symbol);
            if (address == IntPtr.Zero)
            {
                throw new EntryPointNotFoundException(string.Format(
                    "{0} has no export {1}: {2}", Path, symbol, LastError()));
            }
            return (T)(object)Marshal.GetDelegateForFunctionPointer(address, typeof(T));
        }

        static string LastError()
        {
            if (Platform.IsWindows)
            {
                return new Win32Exception(Marshal.GetLastWin32Error()).Message;
            }
            IntPtr text = Dl.dlerror();
            return text == IntPtr.Zero ? "unknown error" : Marshal.PtrToStringAnsi(text);
        }

        static class Dl
        {
            public const int RTLD_NOW = 2;

            [DllImport("libdl.so.2")]
            public static extern IntPtr dlopen(string path, int flags);

            [DllImport("libdl.so.2")]
            public static extern IntPtr dlsym(IntPtr handle, string symbol);

            [DllImport("libdl.so.2")]
            public static extern IntPtr dlerror();
        }

        static class Kernel32
        {
            [DllImport("kernel32", CharSet = CharSet.Unicode, SetLastError = true)]
            public static extern IntPtr LoadLibraryW(string path);

            [DllImport("kernel32", CharSet = CharSet.Ansi, SetLastError = true,
                       BestFitMapping = false)]
            public static extern IntPtr GetProcAddress(IntPtr module, string name);
        }
    }
}
