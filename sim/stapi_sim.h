/* Control interface of the reader simulator (libstapi.so built from sim/).
 *
 * The simulator implements the SDK functions of stapi.h over a virtual reader and a
 * field of virtual tags. Tests and hosts shape that world and inspect what the SDK calls did
 * through the functions below. They exist only in the simulator: a host that wants them with
 * a real SDK in place looks them up at run time (dlsym) and does without when they are absent.
 *
 * On load the simulator reads the field file named by the environment variable
 * STAPI_SIM_FIELD, or else builds the demo field (see stsim_load_demo_field). stsim_reset gives
 * an empty world for tests to fill.
 *
 * Tags are named by the index stsim_add_tag returned (0, 1, 2, ... in order of adding).
 * Counters of calls ("the k-th call") are 1-based and count from the last stsim_reset.
 * Nothing here is thread-safe; neither is the library that calls the simulator.
 */
#ifndef STAPI_SIM_H
#define STAPI_SIM_H

#include <stddef.h>
#include <stdint.h>

#include "stapi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- World ------------------------------------------------------------------------------ */

/* An empty world: no device, no reader, no tag; parameters 1, 18 and 71 at their defaults
 * (01 2A FF, raw 100 = 15 dB, raw 150 = 20 dB); no fault; call log, write log, accounting and
 * counters cleared and logging on; no field file attached; the latency of the profile chosen
 * at load, spent by sleeping. */
STAPI_API void stsim_reset(void);

/* Discovery: `devices` devices are found by every SkyeTek_DiscoverDevices call; `readers`
 * readers are found by SkyeTek_DiscoverReaders from its `reader_from_call`-th call on (1 means
 * at once; 0 means never). With devices == 0 no reader is ever found. */
STAPI_API void stsim_set_discovery(uint32_t devices, uint32_t readers, uint32_t reader_from_call);

/* The built-in demo field: one device, one reader, about six tags (docs/field-files.md). */
STAPI_API void stsim_load_demo_field(void);

/* ---- System parameters ------------------------------------------------------------------ */

/* Set or read a parameter's bytes (any parameter number). stsim_get_parameter copies at most
 * `capacity` bytes and returns the parameter's full length. */
STAPI_API void stsim_set_parameter(uint32_t parameter, const uint8_t* bytes, uint32_t length);
STAPI_API uint32_t stsim_get_parameter(uint32_t parameter, uint8_t* bytes, uint32_t capacity);

/* Reads of `parameter` fail with `status` (1 removes the fault). */
STAPI_API void stsim_fail_parameter_read(uint32_t parameter, int32_t status);
/* Reads of `parameter` return status 1 but no data object (on != 0), or normally (on == 0). */
STAPI_API void stsim_parameter_read_without_data(uint32_t parameter, int on);
/* Writes of `parameter` are refused (on != 0): the status is not 1 and the value stays. */
STAPI_API void stsim_refuse_parameter_write(uint32_t parameter, int on);

/* ---- Tags ------------------------------------------------------------------------------- */

/* Add a tag with `id_length` ID bytes (0 gives an ID record of 0 bytes), visible while the
 * reader's power (parameter 18 in dB: raw / 10 + 5) is at least `min_power_db`. Its memory has
 * `blocks` blocks of 2 bytes, all zero. Returns the tag's index. */
STAPI_API int stsim_add_tag(const uint8_t* id, uint32_t id_length, int32_t min_power_db,
                            uint32_t blocks);
/* The same for a tag whose record carries no ID record at all (id == NULL). */
STAPI_API int stsim_add_tag_without_id(int32_t min_power_db, uint32_t blocks);

/* Set or read the 2 bytes of one block of a tag's memory. Return 1, or 0 for a bad tag/block. */
STAPI_API int stsim_set_block(int tag, uint32_t block, const uint8_t bytes[2]);
STAPI_API int stsim_get_block(int tag, uint32_t block, uint8_t bytes[2]);

/* The list the `call`-th SkyeTek_GetTags delivers: exactly these tags in this order (power is
 * not applied; a tag may appear twice). Calls without such an order deliver every visible tag
 * in order of adding. */
STAPI_API void stsim_set_inventory_order(uint32_t call, const int* tags, uint32_t count);

/* The `call`-th SkyeTek_GetTags (0: every call) fails with `status`. With deliver_count != 0
 * it still writes the count of the tags it would have listed, but never a list. */
STAPI_API void stsim_fail_inventory(uint32_t call, int32_t status, int deliver_count);

/* The `attempt`-th read (is_write == 0) or write (is_write != 0) of `block` of `tag` fails
 * with `status`; attempt 0 fails every one. Several faults may be set. */
STAPI_API void stsim_fail_block(int tag, uint32_t block, int is_write, uint32_t attempt,
                                int32_t status);

/* Successful reads of `block` of `tag` return `length` bytes (0 to 255; from the third on they
 * are 0xEE) instead of 2. */
STAPI_API void stsim_short_block_read(int tag, uint32_t block, uint32_t length);

/* The `call`-th SkyeTek_AllocateData returns NULL (0: every call). */
STAPI_API void stsim_fail_allocate(uint32_t call);

/* The n-th SDK call from now on (1: the next one; 0 disarms) fails, whichever function it is:
 * discovery finds nothing; SkyeTek_AllocateData returns NULL; a function that returns a status
 * returns `status` (not 1) and does nothing, except SkyeTek_FreeTags, which still takes its
 * list back; with without_object != 0, SkyeTek_GetSystemParameter and SkyeTek_ReadTagData
 * return 1 but hand back no data object instead. The void release functions count as calls
 * but do not fail. */
STAPI_API void stsim_fail_call(uint32_t n, int32_t status, int without_object);

/* While on != 0, a SkyeTek_GetSystemParameter or SkyeTek_ReadTagData that fails through a fault
 * set above still hands back a data object (the value's bytes), which the caller then owes. */
STAPI_API void stsim_data_on_failed_reads(int on);

/* While on != 0, SkyeTek_GetTags fills its count's place with 32 bits, as an SDK whose count is
 * 32 bits wide would: `high_half` above the 16-bit count. The place must then have room for
 * 32 bits. */
STAPI_API void stsim_write_count_as_32_bits(int on, uint16_t high_half);

/* ---- What the SDK calls did --------------------------------------------------------------- */

typedef struct StsimCall {
    const char* function; /* "SkyeTek_GetTags", ... */
    int64_t args[6];      /* integer arguments; handles as their sim numbers, see text */
    uint32_t arg_count;
    int64_t result;   /* returned status or count; 0 for void functions */
    const char* text; /* one readable line: function, arguments, result */
} StsimCall;

/* The call log: every SDK call since the last reset or clear, in order, while logging is on.
 * stsim_call returns 0 past the end. Pointers stay valid until the next reset or clear. */
STAPI_API size_t stsim_call_count(void);
STAPI_API int stsim_call(size_t index, StsimCall* call);
STAPI_API void stsim_clear_calls(void);
/* How many logged calls were to `function`. */
STAPI_API size_t stsim_count_calls(const char* function);
/* With on == 0 no call is added to the call log or the write log any more, which keeps long
 * runs and benchmarks small; on != 0 logs again. Logging is off when the simulator is loaded,
 * so that a host that never reads the logs keeps no entries; stsim_reset turns it on, and
 * loading a field (stsim_load_field, stsim_load_demo_field) leaves it as it is. */
STAPI_API void stsim_set_call_logging(int on);

typedef struct StsimWrite {
    int tag;
    uint32_t block;
    uint8_t bytes[4];
    uint32_t length;
    int32_t status;
} StsimWrite;

/* Every SkyeTek_WriteTagData, failed ones included, in order. */
STAPI_API size_t stsim_write_count(void);
STAPI_API int stsim_write(size_t index, StsimWrite* write);

/* ---- Latency ---------------------------------------------------------------------------- */

/* How long the simulated reader takes, in microseconds. Only calls that go to the reader take
 * time: discovery, inventory, block reads and writes, parameter reads and writes; allocating
 * and giving back lists and data objects is free. Each of them costs call_us, and on top:
 *   SkyeTek_GetTags: inventory_us, plus tag_us for every tag it lists;
 *   SkyeTek_ReadTagData / SkyeTek_WriteTagData: block_read_us / block_write_us per block;
 *   SkyeTek_GetSystemParameter / SkyeTek_SetSystemParameter: parameter_us.
 * A call refused for a bad handle or argument costs nothing; one failed by a set fault costs
 * what it would have cost. */
typedef struct StsimLatency {
    uint32_t call_us;
    uint32_t inventory_us;
    uint32_t tag_us;
    uint32_t block_read_us;
    uint32_t block_write_us;
    uint32_t parameter_us;
} StsimLatency;

/* Chooses a named profile: "zero" (no delay, the default) or "realistic" (a few milliseconds
 * a call, like a reader on USB or a serial line). Returns 1, or 0 for an unknown name, which
 * changes nothing. The environment variable STAPI_SIM_LATENCY names the profile at load; an
 * unknown name there is reported on stderr and gives "zero". */
STAPI_API int stsim_set_latency_profile(const char* name);
STAPI_API void stsim_set_latency(const StsimLatency* latency);
STAPI_API void stsim_get_latency(StsimLatency* latency);
/* With on != 0 the delays are only added up, and the calling thread does not wait: a
 * benchmark adds stsim_latency_spent_us to the time it measured. on == 0 sleeps again. */
STAPI_API void stsim_set_virtual_latency(int on);
/* Microseconds of delay spent since load, slept or only counted. */
STAPI_API uint64_t stsim_latency_spent_us(void);

/* ---- Accounting ------------------------------------------------------------------------- */

/* Objects handed out and not yet given back: device lists, reader lists, tag lists and data
 * objects together. */
STAPI_API uint32_t stsim_outstanding(void);
/* Releases of something never handed out or already given back, or with a wrong count. They
 * are recorded, never acted on. stsim_release_error gives the text of the index-th, or NULL. */
STAPI_API uint32_t stsim_release_errors(void);
STAPI_API const char* stsim_release_error(uint32_t index);

/* ---- Field file ---------------------------------------------------------------------------- */

/* Replace the world by the field file at `path` and attach it: every block write is then saved
 * back to it atomically, under a lock that several processes sharing the file respect, changing
 * only the written tag's line; a write that cannot be saved fails with STSIM_STATUS_NOT_SAVED. On
 * failure returns 0, writes "FILE:LINE: what is wrong" into `error` (at most error_size bytes,
 * terminated) and leaves the world and the file as they were. */
STAPI_API int stsim_load_field(const char* path, char* error, size_t error_size);

/* The error of the field file named by STAPI_SIM_FIELD at load, or NULL when it loaded. After
 * such an error the world is empty: no device is found. */
STAPI_API const char* stsim_field_error(void);

/* What the field file named by STAPI_SIM_FIELD holds that the simulator cannot serve in full
 * (more tags than an inventory lists), or NULL. It loaded all the same; stderr said so too. */
STAPI_API const char* stsim_field_warning(void);

/* ---- Additions: statuses, call log arguments, tag inspection ---------------------------- */

/* Statuses of the simulator's own failures. The SDK functions return them for malformed calls;
 * faults set by the calls above return the status the test chose instead. None of them is 1. */

/* The reader is not in a reader list now handed out (NULL, unknown, or its list given back). */
#define STSIM_STATUS_BAD_READER 101
/* The tag record is not in a live tag list delivered to this reader. */
#define STSIM_STATUS_BAD_TAG 102
/* A NULL address, data object or result place. */
#define STSIM_STATUS_NULL_ARGUMENT 103
/* An address of 0 blocks, or one reaching outside the tag's memory. */
#define STSIM_STATUS_BAD_BLOCK 104
/* Write data that is not 2 bytes per addressed block. */
#define STSIM_STATUS_BAD_LENGTH 105
/* A flags or lock argument other than 0. */
#define STSIM_STATUS_BAD_FLAGS 106
/* An inventory with a tag type other than 0x8200. */
#define STSIM_STATUS_BAD_TAG_TYPE 107
/* SkyeTek_FreeTags of a list not live, or with a wrong count or reader (a release error). */
#define STSIM_STATUS_BAD_RELEASE 108
/* A data object the simulator did not hand out, or already took back. */
#define STSIM_STATUS_BAD_DATA 109
/* A read of a parameter the reader does not have. */
#define STSIM_STATUS_NO_PARAMETER 110
/* The reader refused the parameter write (stsim_refuse_parameter_write). */
#define STSIM_STATUS_REFUSED 111
/* The simulator itself ran out of memory. */
#define STSIM_STATUS_INTERNAL 112
/* A block write whose tag memory could not be saved to the attached field file; the tag keeps
 * its old memory and stderr says why. */
#define STSIM_STATUS_NOT_SAVED 113
/* A replay was asked for a call that is not the one its trace has next (stsim_replay_state). */
#define STSIM_STATUS_REPLAY_DIVERGED 114

/* The constant's name of one of the statuses above ("STSIM_STATUS_BAD_BLOCK"), or NULL for any
 * other status. */
STAPI_API const char* stsim_status_name(int32_t status);

/* StsimCall.args per function. Handles are their sim numbers: device#N and reader#N as N,
 * lists and data objects by their serial (devicelist#N, readerlist#N, taglist#N, data#N);
 * NULL is 0 and a pointer the simulator never handed out is -1. A tag record is the index of
 * its world tag, or -1 when it is not in a live list. An address gives start and count, both -1
 * when NULL.
 *   DiscoverDevices: -                       result: device count
 *   DiscoverReaders: devicelist, count       result: reader count
 *   FreeDevices / FreeReaders: list, count
 *   GetTags: reader, tag type                result: status (text: count=N taglist#N)
 *   FreeTags: reader, taglist, count         result: status
 *   ReadTagData / WriteTagData: reader, tag, start block, blocks, flags, lock   result: status
 *   GetSystemParameter: reader, parameter    result: status
 *   SetSystemParameter: reader, parameter, data   result: status
 *   AllocateData: size                       result: data serial, 0 for NULL
 *   FreeData: data */

/* The tags of the world: how many, and per tag its ID bytes (copies at most `capacity`, returns
 * the full length, or -1 for a bad tag or one without ID record), its minimum power in dB
 * (0 for a bad tag) and its number of memory blocks (0 for a bad tag). */
STAPI_API uint32_t stsim_tag_count(void);
STAPI_API int32_t stsim_tag_id(int tag, uint8_t* bytes, uint32_t capacity);
STAPI_API int32_t stsim_tag_min_power(int tag);
STAPI_API uint32_t stsim_tag_blocks(int tag);

/* ---- Replay of a recorded trace --------------------------------------------------------- */

/* Replace the world by a replay of the trace file at `path` (docs/record-replay.md), as the
 * recording stapi wrote it. Each SDK call is then answered with what the trace recorded for
 * it, in order; the objects handed out carry the recorded bytes and are accounted as ever.
 * The first call that is not the one the trace has next (another function or other
 * arguments, or a call past its end) is the divergence: it is written to standard error, kept
 * for stsim_replay_state, and that call and every later one fail, with
 * STSIM_STATUS_REPLAY_DIVERGED, 0 devices or readers, or no data object. Releases still take
 * back what was handed out. While a trace is replayed, the world's faults, armed failures and
 * latency do not act: the trace alone answers. stsim_reset and stsim_load_field end a replay.
 * On load, the trace named by STAPI_SIM_REPLAY is replayed (before and instead of any field
 * file). On failure returns 0, writes "FILE:LINE: what is wrong" into `error` (at most
 * error_size bytes, terminated) and leaves the world as it was. */
STAPI_API int stsim_replay_load(const char* path, char* error, size_t error_size);

/* The error of the trace named by STAPI_SIM_REPLAY at load, or NULL when there was none.
 * After such an error the world is empty: no device is found. */
STAPI_API const char* stsim_replay_error(void);

typedef struct StsimReplay {
    /* Calls in the trace, and calls answered from it so far. */
    size_t calls;
    size_t answered;
    /* The number (from 1) of the call that diverged, or 0; that call as the trace has it
     * ("SkyeTek_GetTags {...}", or "the end of the trace") and as the host made it. Both are
     * NULL while nothing diverged. */
    size_t divergence;
    const char* expected;
    const char* got;
} StsimReplay;

/* While a trace is replayed: fills *replay and returns 1 (texts valid until the replay ends).
 * Otherwise returns 0. */
STAPI_API int stsim_replay_state(StsimReplay* replay);

#ifdef __cplusplus
}
#endif

#endif /* STAPI_SIM_H */
