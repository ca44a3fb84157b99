#include "demo.h"

#include <algorithm>
#include <optional>
#include <string>

#include "korvel_build_config.h"

namespace korvel::tool {
namespace {

// Two tags of the built-in field that the survey does not explain by itself.
constexpr std::string_view FOREIGN_ID = "E2003412B802011526409610";  // another issuer's prefix
constexpr std::string_view FAR_ID = KORVEL_ACCEPTED_PREFIX "000000000005";  // answers from 18 dB on
constexpr int FAR_MIN_POWER_DB = 18;

Request RequestFor(std::string_view name, std::string id = {}) {
    Request request;
    request.command = FindCommand(name);
    request.id = std::move(id);
    request.number = name == "survey" ? DEFAULT_SURVEY_ATTEMPTS : 0;
    return request;
}

class Tour {
  public:
    explicit Tour(Session& session) : session_(session), output_(session.GetOutput()) {}

    int Run();

  private:
    void Explain(const std::string& text) {
        output_.SetIndent("");
        output_.Line(std::to_string(++step_) + ". " + text);
        output_.SetIndent("   ");
    }
    // Runs a step that should succeed; prints its result and whether the tour can go on.
    bool ExpectSuccess(const Request& request, Result* result_out = nullptr);
    // After the first survey: the skipped tag, and why the far tag comes last. `first_db` is the
    // power OpenReader left, the first of the two ReadTags surveys at; nothing when unknown.
    void ExplainSurvey(const Result& survey, std::optional<int> first_db);
    // With --trace, the SDK calls of a result that is not printed itself.
    void PrintTrace(const Result& result);

    Session& session_;
    Output& output_;
    int step_ = 0;
};

bool Tour::ExpectSuccess(const Request& request, Result* result_out) {
    Result result = session_.Execute(request);
    const bool ok = result.kind == Result::Kind::SUCCESS;
    session_.Print(result);
    if (result_out != nullptr) {
        *result_out = std::move(result);
    }
    return ok;
}

void Tour::ExplainSurvey(const Result& survey, std::optional<int> first_db) {
    const bool foreign_listed =
        std::any_of(survey.tags.begin(), survey.tags.end(),
                    [](const TagDate& tag) { return tag.id == FOREIGN_ID; });
    if (!foreign_listed) {
        output_.Line("(The field also holds " + std::string(FOREIGN_ID) +
                     ", which lacks the accepted prefix and is skipped.)");
    }
    // ReadTags leaves the reader at the power of its second survey.
    const Result after = session_.Execute(RequestFor("power"));
    const int second_db = after.power_db;
    if (first_db && after.kind == Result::Kind::SUCCESS && *first_db < FAR_MIN_POWER_DB &&
        second_db >= FAR_MIN_POWER_DB && survey.tags.back().id == FAR_ID) {
        output_.Line("(..." + std::string(FAR_ID.substr(FAR_ID.size() - 4)) +
                     " answers only from " + std::to_string(FAR_MIN_POWER_DB) +
                     " dB on; ReadTags surveys at " + std::to_string(*first_db) + " dB, then " +
                     std::to_string(second_db) + " dB, so it comes last.)");
    }
    PrintTrace(after);
}

void Tour::PrintTrace(const Result& result) {
    for (const TraceCall& call : result.trace) {
        output_.Line("sdk: " + call.text);
    }
}

int Tour::Run() {
    output_.Line("korvel demo: libKorvel on the simulator's built-in field of virtual tags.");
    output_.Line("Each step names the exported function it calls; korvel prints what it returned.");
    output_.Line("");

    Explain("Open the reader: OpenReader discovers the first reader (" +
            std::to_string(session_.OpenAttempts()) + " attempts at most).");
    if (!session_.Open()) {
        return 1;
    }
    output_.Line("reader open");
    session_.Print(Success("open"));  // with --trace, the calls of opening, under this step

    Explain("Ask for its version: ReaderVersion gives the reader's version bytes in hex.");
    bool ok = ExpectSuccess(RequestFor("version"));

    Explain("Read its transmit power: GetPower and GetOptimalPower answer in dB.");
    Result power;
    ok = ExpectSuccess(RequestFor("power"), &power) && ok;

    Explain(
        "Survey the field: ReadTags lists each tag with the accepted ID prefix and its sign "
        "date.");
    Result survey;
    if (!ExpectSuccess(RequestFor("survey"), &survey) || survey.tags.empty()) {
        output_.ErrorLine("demo: the survey listed no tag to work with");
        session_.Close();
        return 1;
    }
    // An unsigned tag shows the signature appear and go again; else take the first one.
    const auto unsigned_tag = std::find_if(survey.tags.begin(), survey.tags.end(),
                                           [](const TagDate& tag) { return tag.date.empty(); });
    const std::string id = (unsigned_tag != survey.tags.end() ? *unsigned_tag : survey.tags[0]).id;
    ExplainSurvey(survey, power.kind == Result::Kind::SUCCESS ? std::optional<int>(power.power_db)
                                                              : std::nullopt);

    Explain("Sign " + id + ": SignTag writes mark 1 and today's date into its memory.");
    ok = ExpectSuccess(RequestFor("sign", id)) && ok;

    Explain("Check it: CheckTag reads the record back, verifies it and gives mark and date.");
    ok = ExpectSuccess(RequestFor("check", id)) && ok;

    Explain("Clear it: ClearSign overwrites the record with zeros.");
    ok = ExpectSuccess(RequestFor("clear", id)) && ok;

    Explain(
        "Check it again: the cleared tag has no valid record, so CheckTag fails; GetError "
        "says why (\"wrong tag\").");
    const Result refused = session_.Execute(RequestFor("check", id));
    if (refused.kind == Result::Kind::FAILURE) {
        // Expected: shown on standard output as part of the tour, not as the tour's failure.
        output_.Line(ErrorLineOf(refused));
        PrintTrace(refused);
    } else {
        output_.ErrorLine("demo: CheckTag accepted a cleared tag");
        session_.Print(refused);
        ok = false;
    }

    Explain("Survey again: the tag is back to \"not signed\".");
    ok = ExpectSuccess(RequestFor("survey")) && ok;

    Explain("Close the reader: CloseReader.");
    session_.Close();

    output_.SetIndent("");
    output_.Line("");
    output_.Line(
        "Done. Try \"korvel --help\"; \"korvel --log demo\" also shows the library's own "
        "progress lines.");
    return ok ? 0 : 1;
}

}  // namespace

int RunDemo(Session& session) { return Tour(session).Run(); }

}  // namespace korvel::tool
