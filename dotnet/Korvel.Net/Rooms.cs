// How much each text can take, terminator included, when written into an empty buffer: the
// README's rooms, with the bounds this binding sets where the library has none.
namespace Korvel
{
    static class Rooms
    {
        /// <summary>The longest ID text the binding passes: 64 ID bytes, as the korvel tool allows.</summary>
        public const int IdTextMax = 128;

        // Versions of up to 64 KiB, as the korvel tool allows: two hex digits a byte.
        const int VersionBytesMax = 64 * 1024;
        public const long Version = 2L * VersionBytesMax + 1;

        // "/MARK/DATE": two slashes, up to three digits, a date of 10 or the 32 of the time
        // failure.
        const int DateTextMax = 32;
        public const long Check = 2 + 3 + DateTextMax + 1;

        // Error texts: "tag not found " (17 bytes) and the wanted ID, or at most 21 bytes.
        public static long Error(int idLength)
        {
            return System.Math.Max(21, 17 + idLength) + 1;
        }

        // A survey lists each distinct ID once, and each of its inventories (`attempts` per
        // power setting, two settings at most) adds at most 65535 tags: the SDK's count is 16
        // bits.
        public static long Survey(int attempts)
        {
            long inventories = 2L * System.Math.Max(attempts, 1);
            const long entry = IdTextMax + 1 + DateTextMax + 1;
            return inventories * 65535 * entry + 1;
        }
    }
}
