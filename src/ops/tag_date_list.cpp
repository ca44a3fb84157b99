#include "ops/tag_date_list.h"

namespace korvel {

void TagDateList::PutTagDate(std::string_view id_text, std::string_view date_text) {
    for (TextPair& pair : *this) {
        if (pair.id_text == id_text) {
            pair.date_text.assign(date_text);
            return;
        }
    }
    Append(TextPair{std::string(id_text), std::string(date_text)});
}

std::string TagDateList::TagDateText() const {
    std::string text;
    for (const TextPair& pair : *this) {
        text += pair.id_text;
        text += ':';
        text += pair.date_text;
        text += ';';
    }
    return text;
}

}  // namespace korvel
