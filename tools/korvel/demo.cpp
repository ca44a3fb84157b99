#include "demo.h"

#include <algorithm>
#include <string>

namespace korvel::tool {
namespace {

const Command& command_named(std::string_view name) {
    const std::vector<Command>& table = command_table();
    return *std::find_if(table.begin(), table.end(),
                         [&](const Command& command) { return command.name == name; });
}

Request request_for(std::string_view name, std::string id = {}) {
    Request request;
    request.command = &command_named(name);
    request.id = std::move(id);
    request.number = name == "survey" ? kDefaultSurveyAttempts : 0;
    return request;
}

class Tour {
  public:
    explicit Tour(Session& session) : session_(session), output_(session.output()) {}

    int run();

  private:
    void explain(const std::string& text) {
        output_.set_indent("");
        output_.line(std::to_string(++step_) + ". " + text);
        output_.set_indent("   ");
    }
    // Runs a step that should succeed; prints its result and whether the tour can go on.
    bool expect_success(const Request& request, Result* result_out = nullptr);

    Session& session_;
    Output& output_;
    int step_ = 0;
};

bool Tour::expect_success(const Request& request, Result* result_out) {
    Result result = session_.execute(request);
    const bool ok = result.kind == Result::Kind::success;
    session_.print(result);
    if (result_out != nullptr) {
        *result_out = std::move(result);
    }
    return ok;
}

int Tour::run() {
    output_.line("korvel demo: libKorvel on the simulator's built-in field of virtual tags.");
    output_.line("Each step names the exported function it calls; korvel prints what it returned.");
    output_.line("");

    explain("Open the reader: OpenReader discovers the first reader (" +
            std::to_string(session_.open_attempts()) + " attempts at most).");
    if (!session_.open()) {
        return 1;
    }
    output_.line("reader open");

    explain("Ask for its version: ReaderVersion gives the reader's version bytes in hex.");
    bool ok = expect_success(request_for("version"));

    explain("Read its transmit power: GetPower and GetOptimalPower answer in dB.");
    ok = expect_success(request_for("power")) && ok;

    explain(
        "Survey the field: ReadTags lists each tag with the accepted ID prefix and its sign "
        "date.");
    Result survey;
    if (!expect_success(request_for("survey"), &survey) || survey.tags.empty()) {
        output_.error_line("demo: the survey listed no tag to work with");
        session_.close();
        return 1;
    }
    // An unsigned tag shows the signature appear and go again; else take the first one.
    const auto unsigned_tag = std::find_if(survey.tags.begin(), survey.tags.end(),
                                           [](const TagDate& tag) { return tag.date.empty(); });
    const std::string id = (unsigned_tag != survey.tags.end() ? *unsigned_tag : survey.tags[0]).id;

    explain("Sign " + id + ": SignTag writes mark 1 and today's date into its memory.");
    ok = expect_success(request_for("sign", id)) && ok;

    explain("Check it: CheckTag reads the record back, verifies it and gives mark and date.");
    ok = expect_success(request_for("check", id)) && ok;

    explain("Clear it: ClearSign overwrites the record with zeros.");
    ok = expect_success(request_for("clear", id)) && ok;

    explain(
        "Check it again: the cleared tag has no valid record, so CheckTag fails; GetError "
        "says why (\"wrong tag\").");
    const Result refused = session_.execute(request_for("check", id));
    if (refused.kind == Result::Kind::failure) {
        // Expected: shown on standard output as part of the tour, not as the tour's failure.
        output_.line(error_line_of(refused));
        for (const TraceCall& call : refused.trace) {
            output_.line("sdk: " + call.text);
        }
    } else {
        output_.error_line("demo: CheckTag accepted a cleared tag");
        session_.print(refused);
        ok = false;
    }

    explain("Survey again: the tag is back to \"not signed\".");
    ok = expect_success(request_for("survey")) && ok;

    explain("Close the reader: CloseReader.");
    session_.close();

    output_.set_indent("");
    output_.line("");
    output_.line(
        "Done. Try \"korvel --help\"; \"korvel --log demo\" also shows the library's own "
        "progress lines.");
    return ok ? 0 : 1;
}

}  // namespace

int run_demo(Session& session) { return Tour(session).run(); }

}  // namespace korvel::tool
