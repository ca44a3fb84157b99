// Korvel.Net against the library built beside it and the simulator: the reader's facts, the tag
// operations, failures with the library's status and text, IDs refused before any call, a survey
// far larger than any fixed guess, and a text past every room ending the process at its guard.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Text.RegularExpressions;
using System.Threading;
using NUnit.Framework;

namespace Korvel.Tests
{
    [TestFixture, Timeout(60000)]
    public class ReaderTests
    {
        // The accepted prefix of the library under test: the build passes the one it chose.
        static readonly string Prefix =
            Environment.GetEnvironmentVariable("KORVEL_ACCEPTED_PREFIX") ?? "3074257BF719";
        static readonly string Cleared = Prefix + "000000000001";
        static readonly string Signed = Prefix + "000000000002";  // signed 2026-11-02, mark 1
        static readonly string Absent = Prefix + "0000000000FF";
        static readonly Regex Date = new Regex(@"^\d{4}-\d{2}-\d{2}$");

        Simulator simulator;
        string folder;

        [TestFixtureSetUp]
        public void LoadSimulator()
        {
            using (var probe = new Reader())
            {
                simulator = new Simulator(probe.LibraryPath);
            }
        }

        [SetUp]
        public void DemoField()
        {
            simulator.DemoField();
            folder = Path.Combine(Path.GetTempPath(), "korvel-net-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
        }

        [TearDown]
        public void RemoveFolder()
        {
            Directory.Delete(folder, true);
        }

        static Reader Opened()
        {
            var reader = new Reader();
            reader.Open(1);
            return reader;
        }

        [Test]
        public void FindsTheLibraryBesideItself()
        {
            string here = Path.GetDirectoryName(typeof(Reader).Assembly.Location);
            Assert.AreEqual(Path.Combine(here, Platform.IsWindows ? "Korvel.dll" : "libKorvel.so.0"),
                            new Reader().LibraryPath);
        }

        [Test]
        public void ReaderFacts()
        {
            using (Reader reader = Opened())
            {
                Assert.AreEqual("012AFF", reader.Version);
                Assert.AreEqual(15, reader.Power);
                Assert.AreEqual(20, reader.OptimalPower);
                reader.SetPower(22);
                Assert.AreEqual(22, reader.Power);
            }
        }

        [Test]
        public void SurveyListsTheDemoFieldInTheLibraryOrder()
        {
            using (Reader reader = Opened())
            {
                CollectionAssert.AreEqual(new[] {
                    new TagDate(Cleared, null), new TagDate(Signed, "2026-11-02"),
                    new TagDate(Prefix + "000000000003", null),
                    new TagDate(Prefix + "000000000006", null),
                    new TagDate(Prefix + "000000000005", null) }, reader.Survey(1));
            }
        }

        [Test]
        public void SignCheckWriteClearRoundTrip()
        {
            using (Reader reader = Opened())
            {
                reader.Sign(Cleared);
                TagCheck check = reader.Check(Cleared);
                Assert.AreEqual(1, check.Mark);
                StringAssert.IsMatch(Date.ToString(), check.Date);

                // The tag keeps the low 8 bits of the mark.
                reader.Write(Cleared, 300);
                Assert.AreEqual(300 % 256, reader.Check(Cleared).Mark);

                reader.Clear(Cleared);
                var failure = Assert.Throws<KorvelException>(() => reader.Check(Cleared));
                Assert.AreEqual(1, failure.Status);
                Assert.AreEqual("Неправильная метка", failure.Text);

                reader.Write(Cleared, 9);
                reader.Write(Cleared, Reader.ClearMark);
                Assert.AreEqual(new TagDate(Cleared, null), reader.Survey(1)[0]);
            }
        }

        [TestCase("sign an absent tag", 6, "Не найдена метка " + "{absent}")]
        [TestCase("check an absent tag", 1, "")]
        [TestCase("power out of range", 8, "10 < Мощность > 30")]
        public void FailuresCarryTheLibraryStatusAndText(string call, int status, string text)
        {
            text = text.Replace("{absent}", Absent);
            var calls = new Dictionary<string, Action<Reader>> {
                { "sign an absent tag", r => r.Sign(Absent) },
                { "check an absent tag", r => r.Check(Absent) },
                { "power out of range", r => r.SetPower(40) },
            };
            using (Reader reader = Opened())
            {
                var failure = Assert.Throws<KorvelException>(() => calls[call](reader));
                Assert.AreEqual(new object[] { status, text }, new object[] { failure.Status, failure.Text });
                KorvelException last = reader.LastError();
                Assert.AreEqual(new object[] { status, text }, new object[] { last.Status, last.Text });
            }
        }

        [Test]
        public void NoReaderIsReportedInRussian()
        {
            simulator.Field(folder, "reader found-from-call never\n");
            using (var reader = new Reader())
            {
                var failure = Assert.Throws<KorvelException>(() => reader.Open(1));
                Assert.AreEqual(Status.NoReader, failure.Status);
                Assert.AreEqual("Считыватель не найден", failure.Text);
                Assert.AreEqual(Status.NoReader, Assert.Throws<KorvelException>(() => { var p = reader.Power; }).Status);
            }
        }

        [TestCase("3074257bf719000000000001")]
        [TestCase("30742")]
        [TestCase("XY")]
        [TestCase("")]
        [TestCase(null)]
        [TestCase("3074257BF719 00000000001")]
        public void IdsAreCheckedBeforeAnyCall(string bad)
        {
            using (Reader reader = Opened())
            {
                Assert.Throws<ArgumentException>(() => reader.Sign(bad));
                Assert.Throws<ArgumentException>(() => reader.Write(bad, 1));
                Assert.Throws<ArgumentException>(() => reader.Clear(bad));
                Assert.Throws<ArgumentException>(() => reader.Check(bad));
                Assert.AreEqual(1, reader.LastError().Status);
                Assert.AreEqual("", reader.LastError().Text);
            }
        }

        [Test]
        public void IdsOfUpTo128DigitsReachTheLibrary()
        {
            simulator.Field(folder, "tag " + Cleared + "\n");
            string longest = Prefix + new string('0', 128 - Prefix.Length);
            using (Reader reader = Opened())
            {
                var failure = Assert.Throws<KorvelException>(() => reader.Sign(longest));
                Assert.AreEqual("Не найдена метка " + longest, failure.Text);
                Assert.Throws<ArgumentException>(() => reader.Sign(longest + "00"));
            }
        }

        [Test]
        public void ASurveyOfTwentyThousandTagsIsListedInFull()
        {
            const int tags = 20000;
            var field = new System.Text.StringBuilder();
            for (int i = 0; i < tags; i++)
            {
                field.AppendFormat("tag {0}{1:D12}\n", Prefix, i);
            }
            simulator.Field(folder, field.ToString());
            using (Reader reader = Opened())
            {
                IList<TagDate> listed = reader.Survey(1);
                Assert.AreEqual(tags, listed.Count);
                Assert.AreEqual(new TagDate(Prefix + "000000000000", null), listed[0]);
                Assert.AreEqual(new TagDate(string.Format("{0}{1:D12}", Prefix, tags - 1), null),
                                listed[tags - 1]);
                Assert.AreEqual("012AFF", reader.Version);
            }
        }

        [Test]
        public void VersionsOfUpTo64KiBAreReadInFull()
        {
            string version = string.Concat(Enumerable.Repeat("5A", 65536));
            simulator.Field(folder, "reader version " + version + "\n");
            using (Reader reader = Opened())
            {
                Assert.AreEqual(version, reader.Version);
            }
        }

        [Test]
        public void ATextPastEveryRoomEndsTheProcessAtItsGuard()
        {
            // A version longer than any room: the copy meets inaccessible memory and the
            // process ends with the fault, instead of going on with its heap overwritten.
            string field = Path.Combine(folder, "long-version.txt");
            File.WriteAllText(field, "reader version " + string.Concat(Enumerable.Repeat("5A", 70000)) + "\n");
            string here = Path.GetDirectoryName(typeof(Reader).Assembly.Location);
            var start = new ProcessStartInfo("mono", "\"" + Path.Combine(here, "OverrunChild.exe") + "\"") {
                UseShellExecute = false, RedirectStandardOutput = true, RedirectStandardError = true,
            };
            start.EnvironmentVariables["STAPI_SIM_FIELD"] = field;
            // Mono's report of the fault, without a debugger to attach for its backtrace.
            start.EnvironmentVariables["MONO_DEBUG"] = "no-gdb-backtrace";
            using (Process child = Process.Start(start))
            {
                string output = "", error = "";
                var readers = new[] {
                    new Thread(() => { output = child.StandardOutput.ReadToEnd(); }),
                    new Thread(() => { error = child.StandardError.ReadToEnd(); }),
                };
                foreach (Thread reader in readers)
                {
                    reader.Start();
                }
                if (!child.WaitForExit(50000))
                {
                    child.Kill();
                    Assert.Fail("the child did not end");
                }
                foreach (Thread reader in readers)
                {
                    reader.Join();
                }
                Assert.AreNotEqual(0, child.ExitCode);
                StringAssert.DoesNotContain("went on", output);
                // Mono reports the fault on standard output, .NET on standard error.
                StringAssert.Contains("SIGSEGV", output + error);
            }
        }

        [Test]
        public void ThreadsSharingTheLibraryEachGetTheirOwnFailure()
        {
            // One last status for the process: a failure's GetError must come before another
            // thread's call resets it, whichever Reader that thread uses.
            var failures = new List<string>();
            using (Reader first = Opened())
            using (Reader second = Opened())
            {
                var signer = new Thread(() => {
                    for (int i = 0; i < 150; i++)
                    {
                        try
                        {
                            first.Sign(Absent);
                        }
                        catch (KorvelException failure)
                        {
                            failures.Add(failure.Status + " " + failure.Text);
                        }
                    }
                });
                var checker = new Thread(() => {
                    for (int i = 0; i < 150; i++)
                    {
                        second.Check(Signed);
                    }
                });
                signer.Start();
                checker.Start();
                signer.Join();
                checker.Join();
            }
            CollectionAssert.AreEqual(Enumerable.Repeat("6 Не найдена метка " + Absent, 150), failures);
        }

        [Test]
        public void Windows1251BeyondTheLetters()
        {
            // The library's texts are Cyrillic letters; the table covers the code page's signs too.
            byte[] bytes = { 0xB9, 0xAB, 0xBB, 0x97, 0xA8, 0xB8, 0x88, 0xC0, 0xFF, 0x41 };
            Assert.AreEqual("№«»—Ёё€АяA", Windows1251.Decode(bytes, bytes.Length));
        }
    }
}
