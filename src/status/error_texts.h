// The error texts handed to the host. Hosts compare them byte for byte, so they are kept as the
// Windows-1251 bytes the hosts expect, whatever the source file's encoding.
#pragma once

namespace korvel::error_text {

// "Считыватель не найден" (reader not found)
inline constexpr char kNoReader[] =
    "\xD1\xF7\xE8\xF2\xFB\xE2\xE0\xF2\xE5\xEB\xFC\x20\xED\xE5\x20\xED\xE0\xE9\xE4\xE5\xED";

// "Не найдена метка " (tag not found), followed by the wanted ID
inline constexpr char kTagNotFound[] =
    "\xCD\xE5\x20\xED\xE0\xE9\xE4\xE5\xED\xE0\x20\xEC\xE5\xF2\xEA\xE0\x20";

// "10 < Мощность > 30" (power out of range)
inline constexpr char kBadPower[] = "10 < \xCC\xEE\xF9\xED\xEE\xF1\xF2\xFC > 30";

// "Ошибка записи памяти" (memory write error)
inline constexpr char kWriteError[] =
    "\xCE\xF8\xE8\xE1\xEA\xE0\x20\xE7\xE0\xEF\xE8\xF1\xE8\x20\xEF\xE0\xEC\xFF\xF2\xE8";

// "Ошибка чтения памяти" (memory read error)
inline constexpr char kReadError[] =
    "\xCE\xF8\xE8\xE1\xEA\xE0\x20\xF7\xF2\xE5\xED\xE8\xFF\x20\xEF\xE0\xEC\xFF\xF2\xE8";

// "Неправильная метка" (wrong tag: its record is cleared or does not belong to it)
inline constexpr char kBadRecord[] =
    "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xE0\xFF\x20\xEC\xE5\xF2\xEA\xE0";

}  // namespace korvel::error_text
