// Windows-1251 to string by a table of its own: Mono without its optional encodings (I18N.Other)
// and .NET without an encoding provider know no code page 1251.
using System;
using System.Text;

namespace Korvel
{
    static class Windows1251
    {
        // 0x80 to 0xBF; 0x98 has no character. 0xC0 to 0xFF are U+0410 to U+044F in order.
        static readonly char[] Upper = {
            '\u0402', '\u0403', '\u201A', '\u0453', '\u201E', '\u2026', '\u2020', '\u2021',
            '\u20AC', '\u2030', '\u0409', '\u2039', '\u040A', '\u040C', '\u040B', '\u040F',
            '\u0452', '\u2018', '\u2019', '\u201C', '\u201D', '\u2022', '\u2013', '\u2014',
            '\uFFFD', '\u2122', '\u0459', '\u203A', '\u045A', '\u045C', '\u045B', '\u045F',
            '\u00A0', '\u040E', '\u045E', '\u0408', '\u00A4', '\u0490', '\u00A6', '\u00A7',
            '\u0401', '\u00A9', '\u0404', '\u00AB', '\u00AC', '\u00AD', '\u00AE', '\u0407',
            '\u00B0', '\u00B1', '\u0406', '\u0456', '\u0491', '\u00B5', '\u00B6', '\u00B7',
            '\u0451', '\u2116', '\u0454', '\u00BB', '\u0458', '\u0405', '\u0455', '\u0457',
        };

        public static char Decode(byte b)
        {
            if (b < 0x80)
            {
                return (char)b;
            }
            return b < 0xC0 ? Upper[b - 0x80] : (char)(0x410 + (b - 0xC0));
        }

        public static string Decode(byte[] bytes, int count)
        {
            var text = new StringBuilder(count);
            for (int i = 0; i < count; i++)
            {
                text.Append(Decode(bytes[i]));
            }
            return text.ToString();
        }
    }
}
