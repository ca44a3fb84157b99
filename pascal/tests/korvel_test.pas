{ The Korvel unit against the library built beside it and the simulator: the reader's facts,
  the tag operations, failures with the library's status and text, IDs refused before any call,
  a survey far larger than any fixed guess, and a text past every room ending a child process
  at its guard.

    usage: korvel_test                 runs every test
           korvel_test overrun FIELD   the child: reads the version of the field FIELD }
program korvel_test;

{$mode delphi}{$H+}

uses
  SysUtils, Process, Korvel;

{ The simulator's control functions: the same libstapi.so the library loads. }
function stsim_load_field(path: PAnsiChar; error: PAnsiChar; size: NativeUInt): LongInt; cdecl;
  external 'stapi';
procedure stsim_load_demo_field; cdecl; external 'stapi';

type
  TTest = procedure;
  TNamedTest = record
    Name: string;
    Run: TTest;
  end;

var
  Prefix, Cleared, Signed, Absent: AnsiString;
  Folder: string;
  Failures: Integer = 0;
  CurrentTest: string;

procedure Expect(ok: Boolean; const what: string);
begin
  if not ok then
  begin
    WriteLn('FAILED ', CurrentTest, ': ', what);
    Inc(Failures);
  end;
end;

procedure ExpectText(const actual, expected: RawByteString; const what: string);
begin
  Expect(actual = expected, what + ': "' + actual + '", expected "' + expected + '"');
end;

function Utf8(const text: UTF8String): RawByteString;
begin
  Result := RawByteString(text);
  SetCodePage(Result, CP_NONE, False);
end;

procedure LoadField(const text: AnsiString);
var
  path: AnsiString;
  f: TextFile;
  error: array[0..255] of AnsiChar;
begin
  path := Folder + '/field.txt';
  AssignFile(f, path);
  Rewrite(f);
  System.Write(f, text);
  CloseFile(f);
  if stsim_load_field(PAnsiChar(path), error, SizeOf(error)) <> 1 then
    raise Exception.Create('field not loaded: ' + error);
end;

function Opened: TKorvelReader;
begin
  Result := TKorvelReader.Create;
  Result.Open(1);
end;

{ The failure a call raised, or nil when it raised none. }
type
  TReaderCall = procedure(reader: TKorvelReader);

function Raised(reader: TKorvelReader; call: TReaderCall): EKorvel;
begin
  Result := nil;
  try
    call(reader);
  except
    on failure: EKorvel do
    begin
      Result := EKorvel.CreateFor(failure.FunctionName, failure.Status, failure.Text);
    end;
  end;
end;

{ The calls the failure tests make. }
var
  Longest: AnsiString;

procedure SignAbsent(reader: TKorvelReader);
begin
  reader.Sign(Absent);
end;

procedure CheckAbsent(reader: TKorvelReader);
begin
  reader.Check(Absent);
end;

procedure PowerOutOfRange(reader: TKorvelReader);
begin
  reader.SetPower(40);
end;

procedure CheckCleared(reader: TKorvelReader);
begin
  reader.Check(Cleared);
end;

procedure OpenOnce(reader: TKorvelReader);
begin
  reader.Open(1);
end;

procedure SignLongest(reader: TKorvelReader);
begin
  reader.Sign(Longest);
end;

procedure ReaderFacts;
var
  reader: TKorvelReader;
begin
  reader := Opened;
  try
    ExpectText(reader.Version, '012AFF', 'version');
    Expect(reader.Power = 15, 'power 15');
    Expect(reader.OptimalPower = 20, 'optimal power 20');
    reader.SetPower(22);
    Expect(reader.Power = 22, 'power 22 after SetPower');
  finally
    reader.Free;
  end;
end;

procedure SurveyListsTheDemoFieldInTheLibraryOrder;
const
  Expected: array[0..4] of string = ('000000000001:', '000000000002:2026-11-02',
    '000000000003:', '000000000006:', '000000000005:');
var
  reader: TKorvelReader;
  listed: TKorvelTagDates;
  i: Integer;
begin
  reader := Opened;
  try
    listed := reader.Survey(1);
    Expect(Length(listed) = 5, Format('5 tags listed, not %d', [Length(listed)]));
    for i := 0 to High(Expected) do
      if i < Length(listed) then
        ExpectText(listed[i].Id + ':' + listed[i].Date, Prefix + Expected[i], 'survey entry');
  finally
    reader.Free;
  end;
end;

procedure SignCheckWriteClearRoundTrip;
var
  reader: TKorvelReader;
  check: TKorvelCheck;
  failure: EKorvel;
begin
  reader := Opened;
  try
    reader.Sign(Cleared);
    check := reader.Check(Cleared);
    Expect((check.Mark = 1) and (Length(check.Date) = 10) and (check.Date[5] = '-'),
      'signed with mark 1 and a date: ' + check.Date);
    { The tag keeps the low 8 bits of the mark. }
    reader.Write(Cleared, 300);
    Expect(reader.Check(Cleared).Mark = 300 mod 256, 'mark 300 kept as 44');
    reader.Clear(Cleared);
    failure := Raised(reader, CheckCleared);
    Expect((failure <> nil) and (failure.Status = 1), 'a cleared tag fails its check');
    if failure <> nil then
      ExpectText(Utf8(failure.Text), 'Неправильная метка', 'the check''s text');
    failure.Free;
    reader.Write(Cleared, 9);
    reader.Write(Cleared, KORVEL_MARK_CLEAR);
    ExpectText(reader.Survey(1)[0].Date, '', 'cleared by WriteTag''s clear mark');
  finally
    reader.Free;
  end;
end;

procedure FailuresCarryTheLibraryStatusAndText;
type
  TCase = record
    Call: TReaderCall;
    Status: LongInt;
    Text: RawByteString;
  end;
var
  cases: array of TCase;
  reader: TKorvelReader;
  failure: EKorvel;
  i, status: LongInt;
  text: UTF8String;
begin
  SetLength(cases, 3);
  cases[0].Call := SignAbsent;
  cases[0].Status := 6;
  cases[0].Text := 'Не найдена метка ' + Absent;
  cases[1].Call := CheckAbsent;
  cases[1].Status := 1;
  cases[1].Text := '';
  cases[2].Call := PowerOutOfRange;
  cases[2].Status := 8;
  cases[2].Text := '10 < Мощность > 30';
  reader := Opened;
  try
    for i := 0 to High(cases) do
    begin
      failure := Raised(reader, cases[i].Call);
      Expect((failure <> nil) and (failure.Status = cases[i].Status),
        Format('case %d raises status %d', [i, cases[i].Status]));
      if failure <> nil then
        ExpectText(Utf8(failure.Text), cases[i].Text, 'the failure''s text');
      failure.Free;
      reader.LastError(status, text);
      Expect(status = cases[i].Status, 'GetError''s status');
      ExpectText(Utf8(text), cases[i].Text, 'GetError''s text');
    end;
  finally
    reader.Free;
  end;
end;

procedure NoReaderIsReportedInRussian;
var
  reader: TKorvelReader;
  failure: EKorvel;
begin
  LoadField('reader found-from-call never' + LineEnding);
  reader := TKorvelReader.Create;
  try
    failure := Raised(reader, OpenOnce);
    Expect((failure <> nil) and (failure.Status = KORVEL_STATUS_NO_READER), 'status 2');
    if failure <> nil then
      ExpectText(Utf8(failure.Text), 'Считыватель не найден', 'no reader''s text');
    failure.Free;
  finally
    reader.Free;
  end;
end;

procedure IdsAreCheckedBeforeAnyCall;
const
  Bad: array[0..4] of AnsiString = ('3074257bf719000000000001', '30742', 'XY', '',
    '3074257BF719 00000000001');
var
  reader: TKorvelReader;
  i, status: LongInt;
  refused: Boolean;
  text: UTF8String;
begin
  reader := Opened;
  try
    for i := 0 to High(Bad) do
    begin
      refused := False;
      try
        reader.Sign(Bad[i]);
      except
        on EArgumentException do
          refused := True;
      end;
      Expect(refused, 'refused: "' + Bad[i] + '"');
      reader.LastError(status, text);
      Expect((status = 1) and (text = ''), 'no call made for "' + Bad[i] + '"');
    end;
  finally
    reader.Free;
  end;
end;

procedure IdsOfUpTo128DigitsReachTheLibrary;
var
  reader: TKorvelReader;
  failure: EKorvel;
begin
  LoadField('tag ' + Cleared + LineEnding);
  Longest := Prefix + StringOfChar('0', 128 - Length(Prefix));
  reader := Opened;
  try
    failure := Raised(reader, SignLongest);
    Expect(failure <> nil, 'a 128-digit ID reaches the library');
    if failure <> nil then
      ExpectText(Utf8(failure.Text), 'Не найдена метка ' + Longest, 'its text');
    failure.Free;
  finally
    reader.Free;
  end;
end;

procedure ASurveyOfTwentyThousandTagsIsListedInFull;
const
  Tags = 20000;
var
  field: AnsiString;
  reader: TKorvelReader;
  listed: TKorvelTagDates;
  i: Integer;
begin
  field := '';
  for i := 0 to Tags - 1 do
    field := field + 'tag ' + Prefix + Format('%.12d', [i]) + LineEnding;
  LoadField(field);
  reader := Opened;
  try
    listed := reader.Survey(1);
    Expect(Length(listed) = Tags, Format('%d tags listed, not %d', [Tags, Length(listed)]));
    if Length(listed) = Tags then
    begin
      ExpectText(listed[0].Id, Prefix + '000000000000', 'the first tag');
      ExpectText(listed[Tags - 1].Id, Prefix + Format('%.12d', [Tags - 1]), 'the last tag');
    end;
    ExpectText(reader.Version, '012AFF', 'the reader after the survey');
  finally
    reader.Free;
  end;
end;

procedure VersionsOfUpTo64KiBAreReadInFull;
var
  version: AnsiString;
  reader: TKorvelReader;
  i: Integer;
begin
  SetLength(version, 2 * 65536);
  for i := 1 to Length(version) do
    if Odd(i) then
      version[i] := '5'
    else
      version[i] := 'A';
  LoadField('reader version ' + version + LineEnding);
  reader := Opened;
  try
    Expect(reader.Version = version, '64 KiB of version read in full');
  finally
    reader.Free;
  end;
end;

procedure ATextPastEveryRoomEndsTheProcessAtItsGuard;
var
  path, version: AnsiString;
  f: TextFile;
  output: string;
  exitStatus, i: Integer;
begin
  { A version longer than any room: the copy meets inaccessible memory and the child ends
    with the fault, instead of going on with its memory overwritten. }
  SetLength(version, 2 * 70000);
  for i := 1 to Length(version) do
    version[i] := 'A';
  path := Folder + '/long-version.txt';
  AssignFile(f, path);
  Rewrite(f);
  WriteLn(f, 'reader version ', version);
  CloseFile(f);
  output := '';
  exitStatus := 0;
  RunCommandInDir(Folder, ParamStr(0), ['overrun', path], output, exitStatus,
    [poStderrToOutPut]);
  Expect(exitStatus <> 0, 'the child ended with a failure');
  Expect(Pos('went on', output) = 0, 'the child went on: ' + output);
  Expect(Pos('Access violation', output) > 0, 'the child met no access violation: ' + output);
end;

procedure Windows1251BeyondTheLetters;
const
  Bytes: array[0..10] of AnsiChar = (#$B9, #$AB, #$BB, #$97, #$A8, #$B8, #$88, #$C0, #$FF, 'A',
    #0);
begin
  ExpectText(Utf8(KorvelUtf8FromWindows1251(@Bytes[0])), '№«»—Ёё€АяA', 'signs and letters');
end;

procedure Overrun(const field: AnsiString);
var
  reader: TKorvelReader;
  error: array[0..255] of AnsiChar;
begin
  if stsim_load_field(PAnsiChar(field), error, SizeOf(error)) <> 1 then
    raise Exception.Create('field not loaded: ' + error);
  reader := Opened;
  WriteLn(Copy(reader.Version, 1, 8));
  WriteLn('went on');
  reader.Free;
end;

const
  Tests: array[0..10] of TNamedTest = (
    (Name: 'ReaderFacts'; Run: ReaderFacts),
    (Name: 'SurveyListsTheDemoFieldInTheLibraryOrder'; Run: SurveyListsTheDemoFieldInTheLibraryOrder),
    (Name: 'SignCheckWriteClearRoundTrip'; Run: SignCheckWriteClearRoundTrip),
    (Name: 'FailuresCarryTheLibraryStatusAndText'; Run: FailuresCarryTheLibraryStatusAndText),
    (Name: 'NoReaderIsReportedInRussian'; Run: NoReaderIsReportedInRussian),
    (Name: 'IdsAreCheckedBeforeAnyCall'; Run: IdsAreCheckedBeforeAnyCall),
    (Name: 'IdsOfUpTo128DigitsReachTheLibrary'; Run: IdsOfUpTo128DigitsReachTheLibrary),
    (Name: 'ASurveyOfTwentyThousandTagsIsListedInFull'; Run: ASurveyOfTwentyThousandTagsIsListedInFull),
    (Name: 'VersionsOfUpTo64KiBAreReadInFull'; Run: VersionsOfUpTo64KiBAreReadInFull),
    (Name: 'ATextPastEveryRoomEndsTheProcessAtItsGuard'; Run: ATextPastEveryRoomEndsTheProcessAtItsGuard),
    (Name: 'Windows1251BeyondTheLetters'; Run: Windows1251BeyondTheLetters));

procedure RemoveFolder(const path: string);
var
  found: TSearchRec;
begin
  if FindFirst(path + '/*', faAnyFile, found) = 0 then
  begin
    repeat
      if (found.Name <> '.') and (found.Name <> '..') then
        DeleteFile(path + '/' + found.Name);
    until FindNext(found) <> 0;
    FindClose(found);
  end;
  RemoveDir(path);
end;

var
  i: Integer;
begin
  if (ParamCount = 2) and (ParamStr(1) = 'overrun') then
  begin
    Overrun(ParamStr(2));
    Exit;
  end;
  Prefix := GetEnvironmentVariable('KORVEL_ACCEPTED_PREFIX');
  if Prefix = '' then
    Prefix := '3074257BF719';
  Cleared := Prefix + '000000000001';
  Signed := Prefix + '000000000002';
  Absent := Prefix + '0000000000FF';
  for i := 0 to High(Tests) do
  begin
    CurrentTest := Tests[i].Name;
    Folder := IncludeTrailingPathDelimiter(GetTempDir(False)) + 'korvel-pascal-' +
      IntToStr(GetProcessID) + '-' + IntToStr(i);
    ForceDirectories(Folder);
    stsim_load_demo_field;
    try
      Tests[i].Run();
    except
      on failure: Exception do
        Expect(False, 'raised ' + failure.ClassName + ': ' + failure.Message);
    end;
    RemoveFolder(Folder);
    WriteLn('ran ', CurrentTest);
  end;
  if Failures > 0 then
  begin
    WriteLn(Failures, ' check(s) failed');
    Halt(1);
  end;
  WriteLn(Length(Tests), ' tests passed');
end.
