using System;

namespace Korvel
{
    /// <summary>A call failed: the library's last status and its error text (GetError).</summary>
    public class KorvelException : Exception
    {
        public KorvelException(string function, int status, string text)
            : base(string.Format("{0} failed: status {1}: {2}", function, status, text))
        {
            Function = function;
            Status = status;
            Text = text;
        }

        /// <summary>The export that failed.</summary>
        public string Function { get; private set; }

        /// <summary>The last status: the library's (Status) or the reader SDK's.</summary>
        public int Status { get; private set; }

        /// <summary>The error text, decoded from Windows-1251; empty when the library set none.</summary>
        public string Text { get; private set; }
    }

    /// <summary>The statuses of the library itself; any other is the reader SDK's.</summary>
    public static class Status
    {
        public const int Success = 1;
        public const int NoReader = 2;
        public const int TagNotFound = 6;
        public const int BadPower = 8;
        public const int OutOfMemory = -2;
        public const int InternalError = -3;
    }
}
