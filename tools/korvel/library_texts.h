// What korvel says about a status and an error text of the library: the status's name from the
// library's status table, and the text's meaning in English beside the Russian.
#pragma once

#include <string>
#include <string_view>

namespace korvel::tool {

// "6 STATUS_TAG_NOT_FOUND" for a status of the library's; "5 (an SDK status)" for the others,
// which the library passes on from the reader SDK unchanged.
std::string StatusLabel(int status);

// The status's name, or "" for an SDK status.
std::string StatusNameOf(int status);

// What a library error text (Windows-1251 bytes) means in English: "tag not found: ID" for
// "Не найдена метка ID". "" for a text the library does not have.
std::string EnglishOf(std::string_view cp1251_text);

// What a failure that the library left without an error text means. `when_silent` is the
// command's own explanation of status 1 without a text, or empty.
std::string SilentFailureText(int status, std::string_view when_silent = {});

}  // namespace korvel::tool
