// What the tool tests share: the library's error texts as korvel prints them (UTF-8), and a
// small field with one tag of each kind the commands treat differently.
#pragma once

#include <string>

#include "field_file.h"
#include "korvel_process.h"

namespace korvel::test {

inline const std::string kNoReaderUtf8 = "Считыватель не найден";
inline const std::string kTagNotFoundUtf8 = "Не найдена метка ";
inline const std::string kBadPowerUtf8 = "10 < Мощность > 30";
inline const std::string kWriteErrorUtf8 = "Ошибка записи памяти";
inline const std::string kReadErrorUtf8 = "Ошибка чтения памяти";
inline const std::string kBadRecordUtf8 = "Неправильная метка";

// The library's texts as korvel prints them: the Russian, and beside it what it means.
inline const std::string kNoReaderShown = kNoReaderUtf8 + " (reader not found)";
inline const std::string kBadPowerShown =
    kBadPowerUtf8 + " (power out of range: the library takes 10 to 30 dB)";
inline const std::string kWriteErrorShown = kWriteErrorUtf8 + " (memory write error)";
inline const std::string kReadErrorShown = kReadErrorUtf8 + " (memory read error)";
inline const std::string kBadRecordShown =
    kBadRecordUtf8 + " (wrong tag: its record is cleared or is not this tag's)";
inline std::string TagNotFoundShown(const std::string& id) {
    return kTagNotFoundUtf8 + id + " (tag not found: " + id + ")";
}

// The tags of FieldText(), by their part in the tests.
inline const std::string kUnsignedId = AcceptedId("A1");
inline const std::string kSignedId = AcceptedId("A2");  // signed 2009-03-15 (day 1169), mark 1
inline const std::string kForeignId = "E20034120000000000000003";  // without the prefix
inline const std::string kFarId = AcceptedId("A4");                // seen only from 18 dB on
inline const std::string kSignedDate = "2009-03-15";

// A reader with version 01 2A FF, power 15 dB, optimal 22 dB, and the four tags above in this
// order; `extra` is appended (faults, say).
inline std::string FieldText(const std::string& extra = "") {
    return "# a field for the korvel tool tests\n"
           "reader version 01 2A FF\n"
           "reader power 15\n"
           "reader optimal-power 22\n"
           "tag " +
           kUnsignedId +
           "\n"
           "tag " +
           kSignedId + " memory " + SignedBlocks(kSignedId, 1169, 1) +
           " 0000 0000\n"
           "tag " +
           kForeignId +
           "\n"
           "tag " +
           kFarId + " min-power 18\n" + extra;
}

// The tool's arguments with --field FILE in front.
inline std::vector<std::string> WithField(const FieldFile& field, std::vector<std::string> args) {
    args.insert(args.begin(), {"--field", field.Path()});
    return args;
}

}  // namespace korvel::test
