/*
 * Builds each entry in a CallRecord through chained calls and moves it into the one shared log on
 * Commit, which puts the line of text together only then.
 */
#include "call_log.h"

namespace stsim {

CallLog& TheCallLog() {
    static CallLog log;
    return log;
}

CallRecord::CallRecord(const char* function) { call_.function = function; }

CallRecord& CallRecord::Arg(int64_t value, std::string text) {
    call_.args.push_back(value);
    arg_texts_.push_back(std::move(text));
    return *this;
}

CallRecord& CallRecord::TextArg(std::string text) {
    arg_texts_.push_back(std::move(text));
    return *this;
}

CallRecord& CallRecord::Number(int64_t value) {
    call_.args.push_back(value);
    return *this;
}

CallRecord& CallRecord::Result(int64_t value, std::string text) {
    call_.result = value;
    result_text_ = std::move(text);
    has_result_ = true;
    return *this;
}

CallRecord& CallRecord::Note(std::string text) {
    notes_ += ' ';
    notes_ += text;
    return *this;
}

void CallRecord::Commit() {
    // With logging off the line is not put together; Add would drop the entry anyway.
    if (!TheCallLog().Enabled()) {
        return;
    }
    // Gives, say, "F(1, 2) -> OK note": without a result the arrow is left out, and each note
    // brings its own leading space.
    std::string text = call_.function + "(";
    for (size_t i = 0; i < arg_texts_.size(); ++i) {
        text += (i == 0 ? "" : ", ") + arg_texts_[i];
    }
    text += ')';
    if (has_result_) {
        text += " -> " + result_text_;
    }
    text += notes_;
    call_.text = std::move(text);
    // The entry is moved out, so a record is good for one Commit.
    TheCallLog().Add(std::move(call_));
}

size_t CallLog::Count(std::string_view function) const {
    size_t count = 0;
    for (const auto& call : calls_) {
        count += call.function == function ? 1 : 0;
    }
    return count;
}

}  // namespace stsim
