// The environment variables that tie our programs together, each name spelled here alone: the
// korvel tool sets them, the simulator and the recording stapi read them when they are loaded
// or first called. Hosts, scripts and documents use the same names, so they never change.
#pragma once

namespace korvel::platform {

// The field file the simulator loads (sim/startup.cpp); the tool sets it for --field.
inline constexpr const char* SIM_FIELD_VARIABLE = "STAPI_SIM_FIELD";
// The trace the simulator replays instead of a field; the tool sets it for --replay.
inline constexpr const char* SIM_REPLAY_VARIABLE = "STAPI_SIM_REPLAY";
// The simulator's latency profile at load: "zero" or "realistic".
inline constexpr const char* SIM_LATENCY_VARIABLE = "STAPI_SIM_LATENCY";
// The real SDK the recording stapi forwards to; the tool sets it for --record.
inline constexpr const char* RECORD_SDK_VARIABLE = "STAPI_RECORD_SDK";
// The trace file the recording stapi writes; the tool sets it for --record.
inline constexpr const char* RECORD_TRACE_VARIABLE = "STAPI_RECORD_TRACE";
// The library the korvel tool loads when --library does not name one.
inline constexpr const char* LIBRARY_VARIABLE = "KORVEL_LIBRARY";

}  // namespace korvel::platform
