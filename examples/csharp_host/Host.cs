// A C# host of Korvel: it binds the exports with DllImport, signs a tag with a mark of its own,
// checks it, surveys the field and clears the tag again. The same source runs with Mono against
// libKorvel.so on Linux and with .NET or Mono against Korvel.dll on Windows.
//
// The library never learns how big a buffer is, so every buffer here is sized by the README's
// rules, from limits this host sets for its own field and refuses input beyond. Texts come
// back as Windows-1251 bytes, terminated by a zero byte.
//
//   usage: Host.exe ID
using System;
using System.Runtime.InteropServices;
using System.Text;

static class Korvel
{
    // "Korvel": libKorvel.so on Linux, Korvel.dll on Windows. Every export is cdecl.
    const string Library = "Korvel";

    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern int OpenReader(int attempts);

    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern int CloseReader();

    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern int ReaderVersion(byte[] buffer);

    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern int GetError(byte[] buffer);

    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern int ClearSign(byte[] id);

    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern int CheckTag(byte[] id, byte[] buffer);

    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern int ReadTags(byte[] buffer, int attempts);

    // WriteTag has C++ linkage: its symbol is what each platform's compiler names
    // int WriteTag(char*, uint32_t) (korvel.h's KORVEL_WRITETAG_SYMBOL).
    [DllImport(Library, EntryPoint = "?WriteTag@@YAHPADK@Z",
        CallingConvention = CallingConvention.Cdecl)]
    static extern int WriteTagWindows(byte[] id, uint mark);

    [DllImport(Library, EntryPoint = "_Z8WriteTagPcj",
        CallingConvention = CallingConvention.Cdecl)]
    static extern int WriteTagLinux(byte[] id, uint mark);

    public static int WriteTag(byte[] id, uint mark)
    {
        return Environment.OSVersion.Platform == PlatformID.Win32NT ? WriteTagWindows(id, mark)
                                                                    : WriteTagLinux(id, mark);
    }
}

static class Host
{
    // This host's limits: IDs of up to 32 bytes, fields of up to 500 tags, readers whose
    // version has up to 64 bytes.
    const int IdTextMax = 64;
    const int FieldTagsMax = 500;
    const int VersionBytesMax = 64;

    // Rooms, terminator included, for texts written into an empty buffer.
    const int VersionRoom = 2 * VersionBytesMax + 1;
    // The longest error text: "tag not found " (17 bytes) and the ID, or at most 28 bytes.
    const int ErrorRoom = (17 + IdTextMax > 28 ? 17 + IdTextMax : 28) + 1;
    // "/MARK/DATE": two slashes, up to three digits, a date of 10 or the 32 of the time failure.
    const int CheckRoom = 2 + 3 + 32 + 1;
    // "ID:DATE;" for each tag.
    const int SurveyRoom = FieldTagsMax * (IdTextMax + 32 + 2) + 1;

    // The text up to its terminator, from Windows-1251. Mono and .NET Core know code page 1251
    // only with extra assemblies or an encoding provider; the library's texts use ASCII and
    // the Cyrillic letters, which map by a fixed offset.
    static string FromWindows1251(byte[] text)
    {
        var decoded = new StringBuilder();
        foreach (byte b in text)
        {
            if (b == 0)
            {
                break;
            }
            if (b == 0xA8 || b == 0xB8)
            {
                decoded.Append(b == 0xA8 ? '\u0401' : '\u0451');
            }
            else if (b >= 0xC0)
            {
                decoded.Append((char)(0x410 + (b - 0xC0)));
            }
            else
            {
                decoded.Append((char)b);
            }
        }
        return decoded.ToString();
    }

    // The ID as the library reads it: ASCII bytes and a terminator.
    static byte[] Terminated(string text)
    {
        return Encoding.ASCII.GetBytes(text + "\0");
    }

    static bool Failed(string what)
    {
        var text = new byte[ErrorRoom];
        int status = Korvel.GetError(text);
        Console.Error.WriteLine("{0} failed: status {1}: {2}", what, status, FromWindows1251(text));
        return false;
    }

    // Signs the tag with mark 7, checks it, surveys the field and clears the tag.
    static bool Run(string idText)
    {
        byte[] id = Terminated(idText);
        if (Korvel.OpenReader(3) == 0)
        {
            return Failed("OpenReader");
        }
        var version = new byte[VersionRoom];
        if (Korvel.ReaderVersion(version) != 0)
        {
            Console.WriteLine("reader version {0}", FromWindows1251(version));
        }
        if (Korvel.WriteTag(id, 7) == 0)
        {
            return Failed("WriteTag");
        }
        var check = new byte[CheckRoom];
        if (Korvel.CheckTag(id, check) == 0)
        {
            return Failed("CheckTag");
        }
        Console.WriteLine("checked {0}: {1}", idText, FromWindows1251(check));
        var survey = new byte[SurveyRoom];
        Korvel.ReadTags(survey, 2);
        Console.WriteLine("survey {0}", FromWindows1251(survey));
        if (Korvel.ClearSign(id) == 0)
        {
            return Failed("ClearSign");
        }
        Console.WriteLine("cleared {0}", idText);
        return true;
    }

    static int Main(string[] args)
    {
        if (args.Length != 1 || args[0].Length > IdTextMax)
        {
            Console.Error.WriteLine("usage: Host.exe ID  (ID: up to {0} characters)", IdTextMax);
            return 2;
        }
        // Console output as UTF-8, whatever the terminal's code page.
        Console.OutputEncoding = new UTF8Encoding(false);
        bool ok = Run(args[0]);
        Korvel.CloseReader();
        return ok ? 0 : 1;
    }
}
