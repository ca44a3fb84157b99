{ A Free Pascal host of Korvel: it declares the exports as external functions, signs a tag with
  a mark of its own, checks it, surveys the field and clears the tag again. The same source
  builds against libKorvel.so on Linux and against Korvel.dll on Windows.

  The library never learns how big a buffer is, so every buffer here is sized by the README's
  rules, from limits this host sets for its own field and refuses input beyond. Texts come back
  as Windows-1251 bytes, terminated by a zero byte.

    usage: korvel_host ID }
program korvel_host;

{$mode objfpc}{$H+}

const
{$IFDEF WINDOWS}
  KorvelLibrary = 'Korvel.dll';
  { WriteTag has C++ linkage: the name a Windows C++ compiler gives int WriteTag(char*,
    unsigned long), as korvel.h's KORVEL_WRITETAG_SYMBOL says. }
  WriteTagSymbol = '?WriteTag@@YAHPADK@Z';
{$ELSE}
  KorvelLibrary = 'Korvel';
  WriteTagSymbol = '_Z8WriteTagPcj';
{$ENDIF}

  { This host's limits: IDs of up to 32 bytes, fields of up to 500 tags, readers whose version
    has up to 64 bytes. }
  IdTextMax = 64;
  FieldTagsMax = 500;
  VersionBytesMax = 64;

  { Rooms, terminator included, for texts written into an empty buffer. }
  VersionRoom = 2 * VersionBytesMax + 1;
  { The longest error text: "tag not found " (17 bytes) and the ID; the fixed texts are
    shorter. }
  ErrorRoom = 17 + IdTextMax + 1;
  { "/MARK/DATE": two slashes, up to three digits, a date of 10 or the 32 of the time failure. }
  CheckRoom = 2 + 3 + 32 + 1;
  { "ID:DATE;" for each tag. }
  SurveyRoom = FieldTagsMax * (IdTextMax + 32 + 2) + 1;

{ Every export is cdecl and returns an int. }
function OpenReader(attempts: LongInt): LongInt; cdecl; external KorvelLibrary;
function CloseReader: LongInt; cdecl; external KorvelLibrary;
function ReaderVersion(buffer: PAnsiChar): LongInt; cdecl; external KorvelLibrary;
function GetError(buffer: PAnsiChar): LongInt; cdecl; external KorvelLibrary;
function WriteTag(id: PAnsiChar; mark: LongWord): LongInt; cdecl;
  external KorvelLibrary name WriteTagSymbol;
function ClearSign(id: PAnsiChar): LongInt; cdecl; external KorvelLibrary;
function CheckTag(id: PAnsiChar; buffer: PAnsiChar): LongInt; cdecl; external KorvelLibrary;
function ReadTags(buffer: PAnsiChar; attempts: LongInt): LongInt; cdecl; external KorvelLibrary;

{ The text up to its terminator, from Windows-1251 to UTF-8. The library's texts use ASCII and
  the Cyrillic letters, which map by a fixed offset. }
function Utf8FromWindows1251(text: PAnsiChar): RawByteString;
var
  code: LongWord;
begin
  Result := '';
  while text^ <> #0 do
  begin
    code := Ord(text^);
    if code = $A8 then
      code := $401
    else if code = $B8 then
      code := $451
    else if code >= $C0 then
      code := $410 + (code - $C0);
    if code < $80 then
      Result := Result + AnsiChar(code)
    else
      Result := Result + AnsiChar($C0 or (code shr 6)) + AnsiChar($80 or (code and $3F));
    Inc(text);
  end;
end;

function Failed(const what: string): Boolean;
var
  text: array[0..ErrorRoom - 1] of AnsiChar;
  status: LongInt;
begin
  text[0] := #0;
  status := GetError(text);
  WriteLn(StdErr, what, ' failed: status ', status, ': ', Utf8FromWindows1251(text));
  Result := False;
end;

{ Signs the tag with mark 7, checks it, surveys the field and clears the tag. }
function Run(id: PAnsiChar): Boolean;
var
  version: array[0..VersionRoom - 1] of AnsiChar;
  check: array[0..CheckRoom - 1] of AnsiChar;
  survey: array of AnsiChar;
begin
  if OpenReader(3) = 0 then
    Exit(Failed('OpenReader'));
  version[0] := #0;
  if ReaderVersion(version) <> 0 then
    WriteLn('reader version ', Utf8FromWindows1251(version));
  if WriteTag(id, 7) = 0 then
    Exit(Failed('WriteTag'));
  check[0] := #0;
  if CheckTag(id, check) = 0 then
    Exit(Failed('CheckTag'));
  WriteLn('checked ', id, ': ', Utf8FromWindows1251(check));
  SetLength(survey, SurveyRoom);
  survey[0] := #0;
  ReadTags(@survey[0], 2);
  WriteLn('survey ', Utf8FromWindows1251(@survey[0]));
  if ClearSign(id) = 0 then
    Exit(Failed('ClearSign'));
  WriteLn('cleared ', id);
  Result := True;
end;

var
  id: AnsiString;
  ok: Boolean;
begin
  if (ParamCount <> 1) or (Length(ParamStr(1)) > IdTextMax) then
  begin
    WriteLn(StdErr, 'usage: korvel_host ID  (ID: up to ', IdTextMax, ' characters)');
    Halt(2);
  end;
  { WriteTag takes a writable ID, although it only reads it: a copy of our own. }
  id := ParamStr(1);
  UniqueString(id);
  ok := Run(PAnsiChar(id));
  CloseReader;
  if not ok then
    Halt(1);
end.
