{ A Free Pascal host of Korvel through the Korvel unit: it signs a tag with a mark of its own,
  checks it, surveys the field and clears the tag again. The same source builds against
  libKorvel.so on Linux and against Korvel.dll on Windows; the unit sizes and guards every
  buffer and decodes the library's Windows-1251 texts to UTF-8.

    usage: korvel_host ID }
program korvel_host;

{$mode delphi}{$H+}

uses
  SysUtils, Korvel;

var
  reader: TKorvelReader;
  check: TKorvelCheck;
  tags: TKorvelTagDates;
  i: Integer;
  id: AnsiString;
begin
  if ParamCount <> 1 then
  begin
    WriteLn(StdErr, 'usage: korvel_host ID');
    Halt(2);
  end;
  id := ParamStr(1);
  reader := TKorvelReader.Create;
  try
    try
      reader.Open(3);
      WriteLn('reader version ', reader.Version);
      reader.Write(id, 7);
      check := reader.Check(id);
      WriteLn('checked ', id, ': /', check.Mark, '/', check.Date);
      tags := reader.Survey(2);
      for i := 0 to High(tags) do
        if tags[i].Date = '' then
          WriteLn('survey ', tags[i].Id, ' not signed')
        else
          WriteLn('survey ', tags[i].Id, ' ', tags[i].Date);
      reader.Clear(id);
      WriteLn('cleared ', id);
    except
      on refused: EArgumentException do
      begin
        WriteLn(StdErr, refused.Message);
        ExitCode := 2;
      end;
      on failure: EKorvel do
      begin
        { "WriteTag failed: status 6: Не найдена метка ..." }
        WriteLn(StdErr, failure.FunctionName, ' failed: status ', failure.Status, ': ',
          failure.Text);
        ExitCode := 1;
      end;
    end;
  finally
    reader.Free;
  end;
end.
