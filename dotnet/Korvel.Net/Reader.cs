// The twelve exports of Korvel as one class: every call checks its input first, gets its output
// in a guarded buffer sized by its room, and turns a failure into a KorvelException carrying
// GetError's status and text.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

namespace Korvel
{
    /// <summary>A tag's sign record as CheckTag reports it.</summary>
    public struct TagCheck
    {
        public TagCheck(int mark, string date) : this()
        {
            Mark = mark;
            Date = date;
        }

        /// <summary>The low 8 bits of the mark it was written with.</summary>
        public int Mark { get; private set; }

        /// <summary>The sign date, YYYY-MM-DD, or the library's text when the date could not be made.</summary>
        public string Date { get; private set; }
    }

    /// <summary>One tag a survey listed.</summary>
    public struct TagDate
    {
        public TagDate(string id, string date) : this()
        {
            Id = id;
            Date = date;
        }

        public string Id { get; private set; }

        /// <summary>The sign date, or null for a tag without a valid sign record.</summary>
        public string Date { get; private set; }
    }

    /// <summary>
    /// Korvel's reader. The library keeps one reader and one last status for the whole process,
    /// so every Reader shares one lock: no two calls overlap, and a failed call's GetError is
    /// fetched before any other call gets in.
    /// </summary>
    public sealed class Reader : IDisposable
    {
        /// <summary>The mark WriteTag takes as "clear the record".</summary>
        public const uint ClearMark = 0xFFFFFFFF;

        static readonly object Gate = new object();
        static readonly Dictionary<string, Exports> Loaded = new Dictionary<string, Exports>();

        readonly Exports f;

        /// <summary>Loads the library: KORVEL_LIBRARY if set, else the one beside this assembly
        /// or of the tree it was installed in, else the system loader's.</summary>
        public Reader() : this(null)
        {
        }

        /// <summary>Loads the library from `libraryPath` (null: as Reader()).</summary>
        public Reader(string libraryPath)
        {
            string path = libraryPath ?? LibraryLocation.Find();
            lock (Gate)
            {
                if (!Loaded.TryGetValue(path, out f))
                {
                    f = new Exports(NativeLibrary.Load(path));
                    Loaded.Add(path, f);
                }
            }
            LibraryPath = path;
        }

        /// <summary>The file this Reader's library was loaded from (or the name the loader found).</summary>
        public string LibraryPath { get; private set; }

        // ---- Reader link ------------------------------------------------------------------

        /// <summary>OpenReader: discovers the first reader with `attempts` tries.</summary>
        public void Open(int attempts = 3)
        {
            lock (Gate)
            {
                if (f.OpenReader(attempts) != 1)
                {
                    throw Failure("OpenReader", 0);
                }
            }
        }

        /// <summary>CloseReader; also what Dispose does.</summary>
        public void Close()
        {
            lock (Gate)
            {
                f.CloseReader();
            }
        }

        public void Dispose()
        {
            Close();
        }

        /// <summary>The reader's version bytes as hex text.</summary>
        public string Version
        {
            get
            {
                using (var buffer = new GuardedBuffer(Rooms.Version))
                {
                    lock (Gate)
                    {
                        if (f.ReaderVersion(buffer.Address) != 1)
                        {
                            throw Failure("ReaderVersion", 0);
                        }
                    }
                    return buffer.Text();
                }
            }
        }

        /// <summary>The last status and error text, as GetError gives them.</summary>
        public KorvelException LastError()
        {
            lock (Gate)
            {
                return Failure("GetError", Rooms.IdTextMax);
            }
        }

        // ---- Power ------------------------------------------------------------------------

        /// <summary>The transmit power in dB.</summary>
        public int Power
        {
            get { return Measure("GetPower", f.GetPower); }
        }

        /// <summary>The reader's optimal transmit power in dB.</summary>
        public int OptimalPower
        {
            get { return Measure("GetOptimalPower", f.GetOptimalPower); }
        }

        /// <summary>SetPower: 10 to 30 dB.</summary>
        public void SetPower(int powerDb)
        {
            lock (Gate)
            {
                if (f.SetPower(powerDb) != 1)
                {
                    throw Failure("SetPower", 0);
                }
            }
        }

        // ---- Tags -------------------------------------------------------------------------

        /// <summary>SignTag: a sign record with today's date and mark 1.</summary>
        public void Sign(string id)
        {
            byte[] wanted = IdBytes(id);
            lock (Gate)
            {
                if (f.SignTag(wanted) != 1)
                {
                    throw Failure("SignTag", id.Length);
                }
            }
        }

        /// <summary>WriteTag: the tag keeps the low 8 bits of `mark`; ClearMark clears it.</summary>
        public void Write(string id, uint mark)
        {
            // WriteTag takes a writable ID, although it only reads it: the array is ours.
            byte[] wanted = IdBytes(id);
            lock (Gate)
            {
                if (f.WriteTag(wanted, mark) != 1)
                {
                    throw Failure("WriteTag", id.Length);
                }
            }
        }

        /// <summary>ClearSign: an all-zero record.</summary>
        public void Clear(string id)
        {
            byte[] wanted = IdBytes(id);
            lock (Gate)
            {
                if (f.ClearSign(wanted) != 1)
                {
                    throw Failure("ClearSign", id.Length);
                }
            }
        }

        /// <summary>CheckTag: the mark and date of a tag whose sign record is valid.</summary>
        public TagCheck Check(string id)
        {
            byte[] wanted = IdBytes(id);
            using (var buffer = new GuardedBuffer(Rooms.Check))
            {
                lock (Gate)
                {
                    if (f.CheckTag(wanted, buffer.Address) != 1)
                    {
                        throw Failure("CheckTag", id.Length);
                    }
                }
                // "/MARK/DATE"
                string[] parts = buffer.Text().Split(new[] { '/' }, 3);
                return new TagCheck(int.Parse(parts[1]), parts[2]);
            }
        }

        /// <summary>ReadTags: every tag the survey listed, in the library's order.</summary>
        public IList<TagDate> Survey(int attempts = 3)
        {
            using (var buffer = new GuardedBuffer(Rooms.Survey(attempts)))
            {
                lock (Gate)
                {
                    if (f.ReadTags(buffer.Address, attempts) != 1)
                    {
                        throw Failure("ReadTags", 0);
                    }
                }
                var tags = new List<TagDate>();
                // "ID:DATE;" per tag; IDs and dates are ASCII.
                foreach (string entry in buffer.Text().Split(new[] { ';' },
                                                             StringSplitOptions.RemoveEmptyEntries))
                {
                    int colon = entry.IndexOf(':');
                    string date = entry.Substring(colon + 1);
                    tags.Add(new TagDate(entry.Substring(0, colon), date.Length == 0 ? null : date));
                }
                return tags;
            }
        }

        // ---- Inside -----------------------------------------------------------------------

        int Measure(string name, Exports.OfNothing export)
        {
            lock (Gate)
            {
                int db = export();
                if (db < 0)
                {
                    throw Failure(name, 0);
                }
                return db;
            }
        }

        // GetError's account of the call that just failed; the caller holds Gate.
        KorvelException Failure(string function, int idLength)
        {
            using (var buffer = new GuardedBuffer(Rooms.Error(idLength)))
            {
                int status = f.GetError(buffer.Address);
                return new KorvelException(function, status, buffer.Text());
            }
        }

        /// <summary>The ID text as the library compares it, checked before any call:
        /// upper-case hex, two digits a byte, at most IdTextMax characters.</summary>
        static byte[] IdBytes(string id)
        {
            if (string.IsNullOrEmpty(id) || id.Length > Rooms.IdTextMax)
            {
                throw new ArgumentException(string.Format(
                    "a tag ID is a text of 1 to {0} characters: \"{1}\"", Rooms.IdTextMax, id), "id");
            }
            if (id.Length % 2 != 0)
            {
                throw new ArgumentException(string.Format(
                    "a tag ID has two hex digits per byte: \"{0}\"", id), "id");
            }
            var bytes = new byte[id.Length + 1];
            for (int i = 0; i < id.Length; i++)
            {
                char c = id[i];
                if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'F'))
                {
                    throw new ArgumentException(string.Format(
                        "a tag ID is upper-case hex: \"{0}\"", id), "id");
                }
                bytes[i] = (byte)c;
            }
            return bytes;
        }

        // The exports, bound once per loaded file. Every export is cdecl.
        sealed class Exports
        {
            [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
            public delegate int OfInt(int value);
            [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
            public delegate int OfNothing();
            [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
            public delegate int OfBuffer(IntPtr buffer);
            [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
            public delegate int OfId(byte[] id);
            [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
            public delegate int OfIdBuffer(byte[] id, IntPtr buffer);
            [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
            public delegate int OfBufferInt(IntPtr buffer, int attempts);
            [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
            public delegate int OfIdMark(byte[] id, uint mark);

            // WriteTag has C++ linkage: korvel.h's KORVEL_WRITETAG_SYMBOL for each platform.
            public const string WriteTagWindows = "?WriteTag@@YAHPADK@Z";
            public const string WriteTagLinux = "_Z8WriteTagPcj";

            public readonly OfInt OpenReader, SetPower;
            public readonly OfNothing CloseReader, GetPower, GetOptimalPower;
            public readonly OfBuffer ReaderVersion, GetError;
            public readonly OfId SignTag, ClearSign;
            public readonly OfIdBuffer CheckTag;
            public readonly OfBufferInt ReadTags;
            public readonly OfIdMark WriteTag;
            // The library is never unloaded: the bound delegates stay valid for the process.
            public Exports(NativeLibrary library)
            {
                OpenReader = library.Bind<OfInt>("OpenReader");
                CloseReader = library.Bind<OfNothing>("CloseReader");
                ReaderVersion = library.Bind<OfBuffer>("ReaderVersion");
                GetError = library.Bind<OfBuffer>("GetError");
                SetPower = library.Bind<OfInt>("SetPower");
                GetPower = library.Bind<OfNothing>("GetPower");
                GetOptimalPower = library.Bind<OfNothing>("GetOptimalPower");
                SignTag = library.Bind<OfId>("SignTag");
                ClearSign = library.Bind<OfId>("ClearSign");
                CheckTag = library.Bind<OfIdBuffer>("CheckTag");
                ReadTags = library.Bind<OfBufferInt>("ReadTags");
                WriteTag = library.Bind<OfIdMark>(Platform.IsWindows ? WriteTagWindows
                                                                     : WriteTagLinux);
            }
        }
    }

    /// <summary>Where the library is when no path is given.</summary>
    static class LibraryLocation
    {
        public static readonly string FileName = Platform.IsWindows ? "Korvel.dll" : "libKorvel.so.0";

        public static string Find()
        {
            string named = Environment.GetEnvironmentVariable("KORVEL_LIBRARY");
            if (!string.IsNullOrEmpty(named))
            {
                return named;
            }
            string here = Path.GetDirectoryName(typeof(Reader).Assembly.Location);
            if (!string.IsNullOrEmpty(here))
            {
                // Beside this assembly (a build tree's bin/, a Windows program's folder), or in
                // the lib folder of the tree it was installed in: LIBDIR/korvel/dotnet.
                string installed = Path.Combine(Path.Combine(Path.Combine(here, ".."), ".."), FileName);
                foreach (string candidate in new[] { Path.Combine(here, FileName), installed })
                {
                    if (File.Exists(candidate))
                    {
                        return Path.GetFullPath(candidate);
                    }
                }
            }
            // The system loader's search: the loader's path, or the program's folder on Windows.
            return FileName;
        }
    }
}
