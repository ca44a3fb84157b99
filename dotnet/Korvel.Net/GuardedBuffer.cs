// Output buffers in memory of the binding's own, never in the managed heap. The library never
// learns a buffer's size: each buffer ends where a long span of inaccessible address space
// begins, so a text longer than its room faults at once instead of overwriting memory. The span
// is long because a text copied in one go may store its last bytes first: the first fault lands
// as far past the room as the text is long.
using System;
using System.Runtime.InteropServices;

namespace Korvel
{
    sealed class GuardedBuffer : IDisposable
    {
        // On 64-bit systems far longer than any text the library could hold in memory; where
        // address space is scarce it shrinks to what can be had.
        static readonly long GuardMost = IntPtr.Size == 8 ? 1L << 36 : 1L << 28;
        const long GuardLeast = 1L << 20;

        IntPtr reservation;
        readonly long reservationSize;
        readonly long room;

        /// <summary>Where the library writes: an empty text with `room` bytes before the guard.</summary>
        public IntPtr Address { get; private set; }

        public GuardedBuffer(long room)
        {
            this.room = room;
            long page = Environment.SystemPageSize;
            long dataSize = (room + page - 1) / page * page;
            long guard = GuardMost;
            reservation = Pages.Reserve(dataSize + guard);
            while (reservation == IntPtr.Zero && guard > GuardLeast)
            {
                guard /= 2;
                reservation = Pages.Reserve(dataSize + guard);
            }
            if (reservation == IntPtr.Zero)
            {
                throw new OutOfMemoryException(string.Format(
                    "no address space for a {0}-byte buffer and its guard", room));
            }
            reservationSize = dataSize + guard;
            if (!Pages.Open(reservation, dataSize))
            {
                Pages.Release(reservation, reservationSize);
                reservation = IntPtr.Zero;
                throw new OutOfMemoryException(string.Format("no memory for a {0}-byte buffer",
                                                             room));
            }
            Address = new IntPtr(reservation.ToInt64() + dataSize - room);
        }

        /// <summary>The bytes the library wrote, up to its terminator (the room was all zero).</summary>
        public byte[] Bytes()
        {
            long start = Address.ToInt64();
            long length = 0;
            while (length < room && Marshal.ReadByte(new IntPtr(start + length)) != 0)
            {
                length++;
            }
            if (length > int.MaxValue)
            {
                throw new OutOfMemoryException("a text of more than 2 GiB");
            }
            var bytes = new byte[length];
            Marshal.Copy(Address, bytes, 0, (int)length);
            return bytes;
        }

        public string Text()
        {
            byte[] bytes = Bytes();
            return Windows1251.Decode(bytes, bytes.Length);
        }

        public void Dispose()
        {
            if (reservation != IntPtr.Zero)
            {
                Pages.Release(reservation, reservationSize);
                reservation = IntPtr.Zero;
            }
        }

        // Reserved address space: inaccessible until opened, then zero pages that cost nothing
        // until written.
        static class Pages
        {
            public static IntPtr Reserve(long size)
            {
                if (Platform.IsWindows)
                {
                    return Kernel32.VirtualAlloc(IntPtr.Zero, new UIntPtr((ulong)size),
                                                 Kernel32.MEM_RESERVE, Kernel32.PAGE_NOACCESS);
                }
                IntPtr address = Libc.mmap(IntPtr.Zero, new UIntPtr((ulong)size), Libc.PROT_NONE,
                                           Libc.MAP_PRIVATE | Libc.MAP_ANONYMOUS | Libc.MAP_NORESERVE,
                                           -1, IntPtr.Zero);
                return address == new IntPtr(-1) ? IntPtr.Zero : address;
            }

            public static bool Open(IntPtr address, long size)
            {
                if (Platform.IsWindows)
                {
                    return Kernel32.VirtualAlloc(address, new UIntPtr((ulong)size),
                                                 Kernel32.MEM_COMMIT, Kernel32.PAGE_READWRITE)
                           != IntPtr.Zero;
                }
                return Libc.mprotect(address, new UIntPtr((ulong)size),
                                     Libc.PROT_READ | Libc.PROT_WRITE) == 0;
            }

            public static void Release(IntPtr address, long size)
            {
                if (Platform.IsWindows)
                {
                    Kernel32.VirtualFree(address, UIntPtr.Zero, Kernel32.MEM_RELEASE);
                }
                else
                {
                    Libc.munmap(address, new UIntPtr((ulong)size));
                }
            }
        }

        static class Libc
        {
            public const int PROT_NONE = 0, PROT_READ = 1, PROT_WRITE = 2;
            public const int MAP_PRIVATE = 0x02, MAP_ANONYMOUS = 0x20, MAP_NORESERVE = 0x4000;

            [DllImport("libc.so.6", SetLastError = true)]
            public static extern IntPtr mmap(IntPtr address, UIntPtr length, int protection,
                                             int flags, int fd, IntPtr offset);

            [DllImport("libc.so.6", SetLastError = true)]
            public static extern int mprotect(IntPtr address, UIntPtr length, int protection);

            [DllImport("libc.so.6", SetLastError = true)]
            public static extern int munmap(IntPtr address, UIntPtr length);
        }

        static class Kernel32
        {
            public const uint MEM_COMMIT = 0x1000, MEM_RESERVE = 0x2000, MEM_RELEASE = 0x8000;
            public const uint PAGE_NOACCESS = 0x01, PAGE_READWRITE = 0x04;

            [DllImport("kernel32", SetLastError = true)]
            public static extern IntPtr VirtualAlloc(IntPtr address, UIntPtr size, uint type,
                                                     uint protection);

            [DllImport("kernel32", SetLastError = true)]
            public static extern bool VirtualFree(IntPtr address, UIntPtr size, uint type);
        }
    }
}
