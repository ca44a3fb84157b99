// The texts left beside a status that is not the library's own: the SDK status of a failed
// record write or read, or success for a record that is not the tag's. The library's statuses
// carry their texts in status_table.inc. Windows-1251 bytes, as hosts compare them; each has its
// meaning in English beside it, for people who do not read Russian.
#pragma once

namespace korvel::error_text {

// "Ошибка записи памяти" (memory write error)
inline constexpr char WRITE_ERROR[] =
    "\xCE\xF8\xE8\xE1\xEA\xE0\x20\xE7\xE0\xEF\xE8\xF1\xE8\x20\xEF\xE0\xEC\xFF\xF2\xE8";
inline constexpr char WRITE_ERROR_ENGLISH[] = "memory write error";

// "Ошибка чтения памяти" (memory read error)
inline constexpr char READ_ERROR[] =
    "\xCE\xF8\xE8\xE1\xEA\xE0\x20\xF7\xF2\xE5\xED\xE8\xFF\x20\xEF\xE0\xEC\xFF\xF2\xE8";
inline constexpr char READ_ERROR_ENGLISH[] = "memory read error";

// "Неправильная метка" (wrong tag: its record is cleared or does not belong to it)
inline constexpr char BAD_RECORD[] =
    "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xE0\xFF\x20\xEC\xE5\xF2\xEA\xE0";
inline constexpr char BAD_RECORD_ENGLISH[] =
    "wrong tag: its record is cleared or is not this tag's";

}  // namespace korvel::error_text
