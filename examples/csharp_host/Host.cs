// A C# host of Korvel through Korvel.Net.dll: it signs a tag with a mark of its own, checks it,
// surveys the field and clears the tag again. The same source and the same Korvel.Net.dll run
// with Mono on Linux and with .NET or Mono on Windows; the binding sizes and guards every buffer
// and decodes the library's Windows-1251 texts.
//
//   usage: Host.exe ID
using System;
using System.Text;
using Korvel;

static class Host
{
    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: Host.exe ID");
            return 2;
        }
        // Console output as UTF-8, whatever the terminal's code page.
        Console.OutputEncoding = new UTF8Encoding(false);
        string id = args[0];
        try
        {
            using (var reader = new Reader())
            {
                reader.Open(3);
                Console.WriteLine("reader version {0}", reader.Version);
                reader.Write(id, 7);
                TagCheck check = reader.Check(id);
                Console.WriteLine("checked {0}: /{1}/{2}", id, check.Mark, check.Date);
                foreach (TagDate tag in reader.Survey(2))
                {
                    Console.WriteLine("survey {0} {1}", tag.Id, tag.Date ?? "not signed");
                }
                reader.Clear(id);
                Console.WriteLine("cleared {0}", id);
            }
            return 0;
        }
        catch (ArgumentException refused)
        {
            Console.Error.WriteLine(refused.Message);
            return 2;
        }
        catch (KorvelException failure)
        {
            // "WriteTag failed: status 6: Не найдена метка ..."
            Console.Error.WriteLine(failure.Message);
            return 1;
        }
    }
}
