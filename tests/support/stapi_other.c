/* A second, deliberately different build of the SDK ABI: one reader with version DE AD BE EF and
 * an empty field. The library must work with it in place of the simulator, without a relink. */
#include <stdlib.h>
#include <string.h>

#include "stapi.h"

/* Raw power byte, 15 dB by raw = dB * 10 - 50. It lives as long as the loaded library, so a power
   write shows in later reads. */
static uint8_t power_raw = 100;

#if defined(STAPI_OTHER_RAISES)
/* Built with STAPI_OTHER_RAISES (Windows), the next inventory raises a structured exception,
 * as an SDK that faults does: kind 1 by RaiseException, kind 2 by an access violation. */
#include <windows.h>

static volatile int raise_kind = 0;

__declspec(dllexport) void stapi_other_raise_in_next_inventory(int kind) { raise_kind = kind; }

/* Disarms before raising, because control does not come back here: otherwise every later inventory
   would raise too. */
static void RaiseIfArmed(void) {
    const int kind = raise_kind;
    raise_kind = 0;
    if (kind == 1) {
        RaiseException(0xE04B0001u, 0, 0, NULL);
    } else if (kind == 2) {
        *(volatile int*)(uintptr_t)8 = 0;
    }
}
#else
static void RaiseIfArmed(void) {}
#endif

/* Copies the bytes, so callers may pass statics or locals; NULL bytes give a zero-filled buffer.
   Length 0 still allocates one byte, since calloc of nothing may return NULL. */
static StData* NewData(const uint8_t* bytes, uint32_t length) {
    StData* data = (StData*)malloc(sizeof *data);
    if (data == NULL) {
        return NULL;
    }
    data->bytes = (uint8_t*)calloc(length ? length : 1, 1);
    data->length = length;
    if (bytes != NULL && data->bytes != NULL) {
        memcpy(data->bytes, bytes, length);
    }
    return data;
}

/* The one handle is the array's own address: a non-null value that needs no allocation of its own,
   so SkyeTek_FreeDevices releases everything with a single free. */
uint32_t SkyeTek_DiscoverDevices(StDevice** devices) {
    *devices = (StDevice*)malloc(sizeof(StDevice));
    (*devices)[0] = *devices;
    return 1;
}

uint32_t SkyeTek_DiscoverReaders(StDevice* devices, uint32_t device_count, StReader** readers) {
    (void)devices;
    (void)device_count;
    *readers = (StReader*)malloc(sizeof(StReader));
    (*readers)[0] = *readers;
    return 1;
}

void SkyeTek_FreeDevices(StDevice* devices, uint32_t count) {
    (void)count;
    free(devices);
}

void SkyeTek_FreeReaders(StReader* readers, uint32_t count) {
    (void)count;
    free(readers);
}

int32_t SkyeTek_GetTags(StReader reader, uint32_t tag_type, StTag*** tags, uint16_t* count) {
    (void)reader;
    (void)tag_type;
    /* Raises before either output is written, so an armed call leaves the caller's tags and count
       as they were. */
    RaiseIfArmed();
    *tags = NULL;
    *count = 0;
    return 1;
}

/* Has nothing to release, as SkyeTek_GetTags hands out only NULL with a count of 0. */
int32_t SkyeTek_FreeTags(StReader reader, StTag** tags, uint16_t count) {
    (void)reader;
    (void)tags;
    (void)count;
    return 1;
}

int32_t SkyeTek_ReadTagData(StReader reader, StTag* tag, StAddress* address, uint8_t flags,
                            uint8_t lock, StData** data) {
    (void)reader;
    (void)tag;
    (void)address;
    (void)flags;
    (void)lock;
    (void)data;
    /* Fails without touching *data, so the caller gets no object to free. */
    return 0x42;
}

int32_t SkyeTek_WriteTagData(StReader reader, StTag* tag, StAddress* address, uint8_t flags,
                             uint8_t lock, StData* data) {
    (void)reader;
    (void)tag;
    (void)address;
    (void)flags;
    (void)lock;
    (void)data;
    return 0x42;
}

int32_t SkyeTek_GetSystemParameter(StReader reader, uint32_t parameter, StData** data) {
    static const uint8_t version[] = {0xDE, 0xAD, 0xBE, 0xEF};
    /* Raw 150 is 20 dB, unlike the starting power of 15 dB, so the two parameters can be told
       apart. */
    const uint8_t optimal = 150;
    (void)reader;
    switch (parameter) {
        case STAPI_PARAMETER_VERSION:
            *data = NewData(version, sizeof version);
            break;
        case STAPI_PARAMETER_POWER:
            *data = NewData(&power_raw, 1);
            break;
        case STAPI_PARAMETER_OPTIMAL_POWER:
            *data = NewData(&optimal, 1);
            break;
        default:
            /* Returns at once, because *data was not set here and the check below would read the
               caller's old value. */
            return 0x42;
    }
    return *data != NULL ? 1 : 0x43;
}

int32_t SkyeTek_SetSystemParameter(StReader reader, uint32_t parameter, StData* data) {
    (void)reader;
    /* Takes exactly one byte and copies it; the data object stays the caller's to free. No range
       check is made. */
    if (parameter == STAPI_PARAMETER_POWER && data != NULL && data->length == 1) {
        power_raw = data->bytes[0];
        return 1;
    }
    return 0x42;
}

StData* SkyeTek_AllocateData(uint32_t size) { return NewData(NULL, size); }

void SkyeTek_FreeData(StData* data) {
    if (data != NULL) {
        /* The buffer goes first, since its pointer is stored in the object freed next. */
        free(data->bytes);
        free(data);
    }
}
