// What the tool tests share: the library's error texts as korvel prints them (UTF-8), and a
// small field with one tag of each kind the commands treat differently.
#pragma once

#include <string>

#include "field_file.h"
#include "korvel_process.h"

namespace korvel::test {

inline const std::string NO_READER_UTF8 = "Считыватель не найден";
inline const std::string TAG_NOT_FOUND_UTF8 = "Не найдена метка ";
inline const std::string BAD_POWER_UTF8 = "10 < Мощность > 30";
inline const std::string WRITE_ERROR_UTF8 = "Ошибка записи памяти";
inline const std::string READ_ERROR_UTF8 = "Ошибка чтения памяти";
inline const std::string BAD_RECORD_UTF8 = "Неправильная метка";

// The library's texts as korvel prints them: the Russian, and beside it what it means.
inline const std::string NO_READER_SHOWN = NO_READER_UTF8 + " (reader not found)";
inline const std::string BAD_POWER_SHOWN =
    BAD_POWER_UTF8 + " (power out of range: the library takes 10 to 30 dB)";
inline const std::string WRITE_ERROR_SHOWN = WRITE_ERROR_UTF8 + " (memory write error)";
inline const std::string READ_ERROR_SHOWN = READ_ERROR_UTF8 + " (memory read error)";
inline const std::string BAD_RECORD_SHOWN =
    BAD_RECORD_UTF8 + " (wrong tag: its record is cleared or is not this tag's)";
inline std::string TagNotFoundShown(const std::string& id) {
    return TAG_NOT_FOUND_UTF8 + id + " (tag not found: " + id + ")";
}

// The tags of FieldText(), by their part in the tests.
inline const std::string UNSIGNED_ID = AcceptedId("A1");
inline const std::string SIGNED_ID = AcceptedId("A2");  // signed 2009-03-15 (day 1169), mark 1
inline const std::string FOREIGN_ID = "E20034120000000000000003";  // without the prefix
inline const std::string FAR_ID = AcceptedId("A4");                // seen only from 18 dB on
inline const std::string SIGNED_DATE = "2009-03-15";

// A reader with version 01 2A FF, power 15 dB, optimal 22 dB, and the four tags above in this
// order; `extra` is appended (faults, say).
inline std::string FieldText(const std::string& extra = "") {
    return "# a field for the korvel tool tests\n"
           "reader version 01 2A FF\n"
           "reader power 15\n"
           "reader optimal-power 22\n"
           "tag " +
           UNSIGNED_ID +
           "\n"
           "tag " +
           SIGNED_ID + " memory " + SignedBlocks(SIGNED_ID, 1169, 1) +
           " 0000 0000\n"
           "tag " +
           FOREIGN_ID +
           "\n"
           "tag " +
           FAR_ID + " min-power 18\n" + extra;
}

// The tool's arguments with --field FILE in front.
inline std::vector<std::string> WithField(const FieldFile& field, std::vector<std::string> args) {
    args.insert(args.begin(), {"--field", field.Path()});
    return args;
}

}  // namespace korvel::test
