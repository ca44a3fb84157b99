// A host that reads a version longer than any room the binding makes: run as a child process
// by the tests, it must end at the buffer's guard and never get to its last line.
using System;

static class OverrunChild
{
    static void Main()
    {
        using (var reader = new Korvel.Reader())
        {
            reader.Open(1);
            Console.WriteLine(reader.Version.Substring(0, 8));
            Console.WriteLine("went on");
        }
    }
}
