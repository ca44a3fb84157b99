{ Korvel for Free Pascal and Delphi: the twelve exports as external functions, and TKorvelReader,
  a thin class over them that checks IDs before a call, gives every output text a buffer of
  the binding's own sized by the README's rooms and followed by inaccessible address space, and
  raises EKorvel with the library's status and text (decoded from Windows-1251 to UTF-8).

  The library never learns how big a buffer is: a text longer than its room (a reader reporting
  a version longer than 64 KiB) meets the inaccessible span and the program stops with an access
  violation at once, instead of going on with its memory overwritten. The library keeps one
  reader and one last status for the process, so every TKorvelReader shares one lock: no two
  calls overlap, and a failed call's GetError is fetched before any other call gets in. }
unit Korvel;

{$IFDEF FPC}{$mode delphi}{$H+}{$ENDIF}

interface

uses
  SysUtils, SyncObjs;

const
{$IFDEF MSWINDOWS}
  KorvelLibrary = 'Korvel.dll';
  { WriteTag has C++ linkage: the name a Windows C++ compiler gives int WriteTag(char*,
    unsigned long), korvel.h's KORVEL_WRITETAG_SYMBOL. }
  KorvelWriteTagSymbol = '?WriteTag@@YAHPADK@Z';
{$ELSE}
  KorvelLibrary = 'Korvel';
  KorvelWriteTagSymbol = '_Z8WriteTagPcj';
{$ENDIF}

  { The statuses of the library itself; any other is the reader SDK's. }
  KORVEL_STATUS_SUCCESS = 1;
  KORVEL_STATUS_NO_READER = 2;
  KORVEL_STATUS_TAG_NOT_FOUND = 6;
  KORVEL_STATUS_BAD_POWER = 8;
  KORVEL_STATUS_OUT_OF_MEMORY = -2;
  KORVEL_STATUS_INTERNAL_ERROR = -3;
  { The mark WriteTag takes as "clear the record". }
  KORVEL_MARK_CLEAR = LongWord($FFFFFFFF);
  { The longest ID text the wrapper passes: 64 ID bytes, as the korvel tool allows. }
  KorvelIdTextMax = 128;

{ The exports. Every one is cdecl and returns a C int. }
function OpenReader(attempts: LongInt): LongInt; cdecl; external KorvelLibrary;
function CloseReader: LongInt; cdecl; external KorvelLibrary;
function ReaderVersion(buffer: PAnsiChar): LongInt; cdecl; external KorvelLibrary;
function GetError(buffer: PAnsiChar): LongInt; cdecl; external KorvelLibrary;
function SetPower(powerDb: LongInt): LongInt; cdecl; external KorvelLibrary;
function GetPower: LongInt; cdecl; external KorvelLibrary;
function GetOptimalPower: LongInt; cdecl; external KorvelLibrary;
function WriteTag(id: PAnsiChar; mark: LongWord): LongInt; cdecl;
  external KorvelLibrary name KorvelWriteTagSymbol;
function SignTag(id: PAnsiChar): LongInt; cdecl; external KorvelLibrary;
function ClearSign(id: PAnsiChar): LongInt; cdecl; external KorvelLibrary;
function CheckTag(id: PAnsiChar; buffer: PAnsiChar): LongInt; cdecl; external KorvelLibrary;
function ReadTags(buffer: PAnsiChar; attempts: LongInt): LongInt; cdecl; external KorvelLibrary;

type
  { A call failed: the export, the library's last status and its text in UTF-8. }
  EKorvel = class(Exception)
  private
    FFunctionName: string;
    FStatus: LongInt;
    FText: UTF8String;
  public
    constructor CreateFor(const functionName: string; status: LongInt; const text: UTF8String);
    property FunctionName: string read FFunctionName;
    property Status: LongInt read FStatus;
    property Text: UTF8String read FText;
  end;

  { CheckTag's answer: the low 8 bits of the mark, and the sign date (YYYY-MM-DD, or the
    library's text when no date could be made). }
  TKorvelCheck = record
    Mark: LongInt;
    Date: AnsiString;
  end;

  { One tag a survey listed; Date is empty for a tag without a valid sign record. }
  TKorvelTagDate = record
    Id: AnsiString;
    Date: AnsiString;
  end;
  TKorvelTagDates = array of TKorvelTagDate;

  TKorvelReader = class
  public
    { CloseReader. }
    destructor Destroy; override;
    procedure Open(attempts: LongInt = 3);
    procedure Close;
    function Version: AnsiString;
    function Power: LongInt;
    function OptimalPower: LongInt;
    procedure SetPower(powerDb: LongInt);
    procedure Sign(const id: AnsiString);
    { The tag keeps the low 8 bits of mark; KORVEL_MARK_CLEAR clears it. }
    procedure Write(const id: AnsiString; mark: LongWord);
    procedure Clear(const id: AnsiString);
    function Check(const id: AnsiString): TKorvelCheck;
    { Every tag the survey listed, in the library's order. }
    function Survey(attempts: LongInt = 3): TKorvelTagDates;
    { The last status and text, as GetError gives them. }
    procedure LastError(out status: LongInt; out text: UTF8String);
  end;

{ Windows-1251 to UTF-8, by a table of its own. }
function KorvelUtf8FromWindows1251(text: PAnsiChar): UTF8String;

implementation

uses
{$IFDEF MSWINDOWS}
  Windows;
{$ELSE}
  BaseUnix;
{$ENDIF}

const
  { Versions of up to 64 KiB, as the korvel tool allows: two hex digits a byte. }
  VersionRoom = 2 * 64 * 1024 + 1;
  { "/MARK/DATE": two slashes, up to three digits, a date of 10 or the 32 of the time failure. }
  DateTextMax = 32;
  CheckRoom = 2 + 3 + DateTextMax + 1;
  { Error texts: "tag not found " (17 bytes) and the wanted ID, or at most 21 bytes. }
  ErrorFixed = 21;
  ErrorBeforeId = 17;
  { A survey lists each distinct ID once, and each of its inventories (attempts per power
    setting, two settings at most) adds at most 65535 tags: the SDK's count is 16 bits. }
  TagsPerInventory = 65535;
  SurveyEntryRoom = KorvelIdTextMax + 1 + DateTextMax + 1;
  { The inaccessible span behind a room. A text copied in one go may store its last bytes
    first, so the first fault lands as far past the room as the text is long: on 64-bit systems
    the span is far longer than any text the library could hold; where address space is scarce
    it shrinks to what can be had. }
{$IFDEF CPU64}
  GuardMost = Int64(1) shl 36;
{$ELSE}
  GuardMost = Int64(1) shl 28;
{$ENDIF}
  GuardLeast = Int64(1) shl 20;

  { Windows-1251 0x80 to 0xBF; 0x98 has no character. 0xC0 to 0xFF are U+0410 to U+044F. }
  Upper1251: array[$80..$BF] of Word = (
    $0402, $0403, $201A, $0453, $201E, $2026, $2020, $2021,
    $20AC, $2030, $0409, $2039, $040A, $040C, $040B, $040F,
    $0452, $2018, $2019, $201C, $201D, $2022, $2013, $2014,
    $FFFD, $2122, $0459, $203A, $045A, $045C, $045B, $045F,
    $00A0, $040E, $045E, $0408, $00A4, $0490, $00A6, $00A7,
    $0401, $00A9, $0404, $00AB, $00AC, $00AD, $00AE, $0407,
    $00B0, $00B1, $0406, $0456, $0491, $00B5, $00B6, $00B7,
    $0451, $2116, $0454, $00BB, $0458, $0405, $0455, $0457);

var
  { One for the process: the library's state is global, whichever reader calls. }
  Gate: TCriticalSection;

function KorvelUtf8FromWindows1251(text: PAnsiChar): UTF8String;
var
  code: Word;
  bytes: RawByteString;
begin
  bytes := '';
  while text^ <> #0 do
  begin
    code := Ord(text^);
    if code >= $C0 then
      code := $410 + (code - $C0)
    else if code >= $80 then
      code := Upper1251[code];
    if code < $80 then
      bytes := bytes + AnsiChar(code)
    else if code < $800 then
      bytes := bytes + AnsiChar($C0 or (code shr 6)) + AnsiChar($80 or (code and $3F))
    else
      bytes := bytes + AnsiChar($E0 or (code shr 12)) + AnsiChar($80 or ((code shr 6) and $3F))
        + AnsiChar($80 or (code and $3F));
    Inc(text);
  end;
  Result := UTF8String(bytes);
  SetCodePage(RawByteString(Result), CP_UTF8, False);
end;

{ ---- Guarded buffers: reserved address space, inaccessible but for the room's pages ---- }

type
  TGuardedBuffer = record
    Base: Pointer;
    Size: Int64;
    Text: PAnsiChar;
  end;

function ReservePages(size: Int64): Pointer;
begin
{$IFDEF MSWINDOWS}
  Result := VirtualAlloc(nil, NativeUInt(size), MEM_RESERVE, PAGE_NOACCESS);
{$ELSE}
  Result := Fpmmap(nil, size, PROT_NONE, MAP_PRIVATE or MAP_ANONYMOUS or MAP_NORESERVE, -1, 0);
  if Result = MAP_FAILED then
    Result := nil;
{$ENDIF}
end;

function OpenPages(address: Pointer; size: Int64): Boolean;
begin
{$IFDEF MSWINDOWS}
  Result := VirtualAlloc(address, NativeUInt(size), MEM_COMMIT, PAGE_READWRITE) <> nil;
{$ELSE}
  Result := Fpmprotect(address, size, PROT_READ or PROT_WRITE) = 0;
{$ENDIF}
end;

procedure ReleasePages(address: Pointer; size: Int64);
begin
{$IFDEF MSWINDOWS}
  VirtualFree(address, 0, MEM_RELEASE);
{$ELSE}
  Fpmunmap(address, size);
{$ENDIF}
end;

function PageSize: Int64;
{$IFDEF MSWINDOWS}
var
  info: TSystemInfo;
begin
  GetSystemInfo(info);
  Result := info.dwPageSize;
end;
{$ELSE}
begin
  Result := 4096;
end;
{$ENDIF}

{ An empty text of room bytes, ending where the guard span begins. }
function NewBuffer(room: Int64): TGuardedBuffer;
var
  dataSize, guard: Int64;
begin
  dataSize := (room + PageSize - 1) div PageSize * PageSize;
  guard := GuardMost;
  Result.Base := ReservePages(dataSize + guard);
  while (Result.Base = nil) and (guard > GuardLeast) do
  begin
    guard := guard div 2;
    Result.Base := ReservePages(dataSize + guard);
  end;
  if Result.Base = nil then
    raise EOutOfMemory.CreateFmt('no address space for a %d-byte buffer and its guard', [room]);
  Result.Size := dataSize + guard;
  if not OpenPages(Result.Base, dataSize) then
  begin
    ReleasePages(Result.Base, Result.Size);
    raise EOutOfMemory.CreateFmt('no memory for a %d-byte buffer', [room]);
  end;
  Result.Text := PAnsiChar(Result.Base) + (dataSize - room);
end;

procedure FreeBuffer(const buffer: TGuardedBuffer);
begin
  ReleasePages(buffer.Base, buffer.Size);
end;

{ ---- The reader ---- }

constructor EKorvel.CreateFor(const functionName: string; status: LongInt;
  const text: UTF8String);
begin
  inherited CreateFmt('%s failed: status %d: %s', [functionName, status, string(text)]);
  FFunctionName := functionName;
  FStatus := status;
  FText := text;
end;

{ GetError's account of the call that just failed; the caller holds Gate. }
function Failure(const functionName: string; idLength: Integer): EKorvel;
var
  room: Int64;
  buffer: TGuardedBuffer;
  status: LongInt;
begin
  room := ErrorFixed;
  if ErrorBeforeId + idLength > room then
    room := ErrorBeforeId + idLength;
  buffer := NewBuffer(room + 1);
  try
    status := GetError(buffer.Text);
    Result := EKorvel.CreateFor(functionName, status, KorvelUtf8FromWindows1251(buffer.Text));
  finally
    FreeBuffer(buffer);
  end;
end;

{ The ID as the library compares it, checked before any call: upper-case hex, two digits a
  byte, at most KorvelIdTextMax characters. The copy is the caller's own, as WriteTag takes a
  writable ID although it only reads it. }
function IdText(const id: AnsiString): AnsiString;
var
  i: Integer;
begin
  if (Length(id) = 0) or (Length(id) > KorvelIdTextMax) or (Length(id) mod 2 <> 0) then
    raise EArgumentException.CreateFmt(
      'a tag ID is 2 to %d hex digits, two a byte: "%s"', [KorvelIdTextMax, string(id)]);
  for i := 1 to Length(id) do
    if not (id[i] in ['0'..'9', 'A'..'F']) then
      raise EArgumentException.CreateFmt('a tag ID is upper-case hex: "%s"', [string(id)]);
  Result := id;
  UniqueString(Result);
end;

destructor TKorvelReader.Destroy;
begin
  Close;
  inherited;
end;

procedure TKorvelReader.Open(attempts: LongInt);
begin
  Gate.Enter;
  try
    if OpenReader(attempts) <> 1 then
      raise Failure('OpenReader', 0);
  finally
    Gate.Leave;
  end;
end;

procedure TKorvelReader.Close;
begin
  Gate.Enter;
  try
    CloseReader;
  finally
    Gate.Leave;
  end;
end;

function TKorvelReader.Version: AnsiString;
var
  buffer: TGuardedBuffer;
begin
  buffer := NewBuffer(VersionRoom);
  try
    Gate.Enter;
    try
      if ReaderVersion(buffer.Text) <> 1 then
        raise Failure('ReaderVersion', 0);
    finally
      Gate.Leave;
    end;
    Result := AnsiString(buffer.Text);
  finally
    FreeBuffer(buffer);
  end;
end;

function TKorvelReader.Power: LongInt;
begin
  Gate.Enter;
  try
    Result := GetPower;
    if Result < 0 then
      raise Failure('GetPower', 0);
  finally
    Gate.Leave;
  end;
end;

function TKorvelReader.OptimalPower: LongInt;
begin
  Gate.Enter;
  try
    Result := GetOptimalPower;
    if Result < 0 then
      raise Failure('GetOptimalPower', 0);
  finally
    Gate.Leave;
  end;
end;

procedure TKorvelReader.SetPower(powerDb: LongInt);
begin
  Gate.Enter;
  try
    if Korvel.SetPower(powerDb) <> 1 then
      raise Failure('SetPower', 0);
  finally
    Gate.Leave;
  end;
end;

procedure TKorvelReader.Sign(const id: AnsiString);
var
  wanted: AnsiString;
begin
  wanted := IdText(id);
  Gate.Enter;
  try
    if SignTag(PAnsiChar(wanted)) <> 1 then
      raise Failure('SignTag', Length(wanted));
  finally
    Gate.Leave;
  end;
end;

procedure TKorvelReader.Write(const id: AnsiString; mark: LongWord);
var
  wanted: AnsiString;
begin
  wanted := IdText(id);
  Gate.Enter;
  try
    if WriteTag(PAnsiChar(wanted), mark) <> 1 then
      raise Failure('WriteTag', Length(wanted));
  finally
    Gate.Leave;
  end;
end;

procedure TKorvelReader.Clear(const id: AnsiString);
var
  wanted: AnsiString;
begin
  wanted := IdText(id);
  Gate.Enter;
  try
    if ClearSign(PAnsiChar(wanted)) <> 1 then
      raise Failure('ClearSign', Length(wanted));
  finally
    Gate.Leave;
  end;
end;

function TKorvelReader.Check(const id: AnsiString): TKorvelCheck;
var
  wanted, text: AnsiString;
  buffer: TGuardedBuffer;
  slash: Integer;
begin
  wanted := IdText(id);
  buffer := NewBuffer(CheckRoom);
  try
    Gate.Enter;
    try
      if CheckTag(PAnsiChar(wanted), buffer.Text) <> 1 then
        raise Failure('CheckTag', Length(wanted));
    finally
      Gate.Leave;
    end;
    { "/MARK/DATE" }
    text := Copy(AnsiString(buffer.Text), 2, MaxInt);
    slash := Pos('/', text);
    Result.Mark := StrToInt(string(Copy(text, 1, slash - 1)));
    Result.Date := Copy(text, slash + 1, MaxInt);
  finally
    FreeBuffer(buffer);
  end;
end;

function TKorvelReader.Survey(attempts: LongInt): TKorvelTagDates;
var
  buffer: TGuardedBuffer;
  inventories: Int64;
  entry, stop, colon: PAnsiChar;
  count: Integer;
begin
  Result := nil;
  inventories := 2;
  if attempts > 1 then
    inventories := 2 * Int64(attempts);
  buffer := NewBuffer(inventories * TagsPerInventory * SurveyEntryRoom + 1);
  try
    Gate.Enter;
    try
      if ReadTags(buffer.Text, attempts) <> 1 then
        raise Failure('ReadTags', 0);
    finally
      Gate.Leave;
    end;
    { "ID:DATE;" per tag. }
    count := 0;
    entry := buffer.Text;
    while entry^ <> #0 do
    begin
      stop := entry;
      while (stop^ <> ';') and (stop^ <> #0) do
        Inc(stop);
      colon := entry;
      while (colon < stop) and (colon^ <> ':') do
        Inc(colon);
      if count = Length(Result) then
        SetLength(Result, 2 * count + 16);
      SetString(Result[count].Id, entry, colon - entry);
      if colon < stop then
        SetString(Result[count].Date, colon + 1, stop - colon - 1)
      else
        Result[count].Date := '';
      Inc(count);
      entry := stop;
      if entry^ = ';' then
        Inc(entry);
    end;
    SetLength(Result, count);
  finally
    FreeBuffer(buffer);
  end;
end;

procedure TKorvelReader.LastError(out status: LongInt; out text: UTF8String);
var
  failed: EKorvel;
begin
  Gate.Enter;
  try
    failed := Failure('GetError', KorvelIdTextMax);
    status := failed.Status;
    text := failed.Text;
    failed.Free;
  finally
    Gate.Leave;
  end;
end;

initialization
  Gate := TCriticalSection.Create;

finalization
  Gate.Free;

end.
