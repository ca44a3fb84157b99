// The survey of every accepted tag in the field with its sign date.
#pragma once

namespace korvel {

// After the readiness check, one survey series when Power1 equals Power2, else one at Power1
// and one at Power2 into the same list; appends "ID:date;" per distinct tag to the buffer.
// Returns 1 whenever the survey ran, whatever its SDK calls achieved.
int SurveyTags(char* buffer, int attempts);

}  // namespace korvel
