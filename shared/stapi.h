/* The reader vendor's SDK (stapi), as this library calls it.
 *
 * These declarations are ours: the layout and signatures are those of the vendor's binary
 * interface, and each comment is the contract the library relies on at its call sites. Any
 * stapi library with this ABI can stand behind them: the vendor's, or our simulator (sim/).
 * Status 1 means success for every function that returns a status; any other value is a
 * failure whose meaning is the SDK's.
 */
#ifndef KORVEL_SDK_STAPI_H
#define KORVEL_SDK_STAPI_H

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdint.h>
#endif

#if defined(_WIN32)
#define STAPI_CALL __cdecl
#else
#define STAPI_CALL
#endif

#if defined(STAPI_BUILDING_SDK)
#if defined(_WIN32)
#define STAPI_API __declspec(dllexport)
#else
#define STAPI_API __attribute__((visibility("default")))
#endif
#elif defined(_WIN32)
#define STAPI_API __declspec(dllimport)
#else
#define STAPI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A data object: a run of bytes owned by the SDK. A tag's ID record is one. */
typedef struct StData {
    uint8_t* bytes;
    uint32_t length;
} StData;

/* One tag of an inventory list. The first field is the SDK's own; id may be NULL. */
typedef struct StTag {
    uint32_t reserved;
    StData* id;
} StTag;

/* Which tag memory blocks a read or write addresses. */
typedef struct StAddress {
    uint32_t start_block;
    uint32_t blocks;
} StAddress;

/* Opaque handles; a device or reader list is an array of them. */
typedef void* StDevice;
typedef void* StReader;

/* Tag type selector of every inventory call the library makes. */
#define STAPI_TAG_TYPE_INVENTORY 0x8200u

/* Reader system parameters the library uses. */
#define STAPI_PARAMETER_VERSION 1u
#define STAPI_PARAMETER_POWER 18u
#define STAPI_PARAMETER_OPTIMAL_POWER 71u

/* Fills *devices with a new device list and returns its length; 0 when there is none. */
STAPI_API uint32_t STAPI_CALL SkyeTek_DiscoverDevices(StDevice** devices);

/* Fills *readers with a new list of the readers on the given devices and returns its length;
 * 0 when there is none. */
STAPI_API uint32_t STAPI_CALL SkyeTek_DiscoverReaders(StDevice* devices, uint32_t device_count,
                                                      StReader** readers);

/* Give a device or reader list back. An empty list (NULL, count 0) is accepted. */
STAPI_API void STAPI_CALL SkyeTek_FreeDevices(StDevice* devices, uint32_t count);
STAPI_API void STAPI_CALL SkyeTek_FreeReaders(StReader* readers, uint32_t count);

/* One inventory. On status 1, *tags holds a new list of *count tag records; give it back with
 * SkyeTek_FreeTags. On any other status no list is owed back. The count is 16 bits, but an SDK
 * may fill 32: the library passes a zeroed 32-bit place and takes its low 16 bits. */
STAPI_API int32_t STAPI_CALL SkyeTek_GetTags(StReader reader, uint32_t tag_type, StTag*** tags,
                                             uint16_t* count);

/* Give back a list that SkyeTek_GetTags delivered, with its count. */
STAPI_API int32_t STAPI_CALL SkyeTek_FreeTags(StReader reader, StTag** tags, uint16_t count);

/* Read the addressed blocks of a tag of a live list. On status 1, *data holds a new data object
 * with the bytes; give it back with SkyeTek_FreeData. */
STAPI_API int32_t STAPI_CALL SkyeTek_ReadTagData(StReader reader, StTag* tag, StAddress* address,
                                                 uint8_t flags, uint8_t lock, StData** data);

/* Write the data object's bytes into the addressed blocks of a tag of a live list. */
STAPI_API int32_t STAPI_CALL SkyeTek_WriteTagData(StReader reader, StTag* tag, StAddress* address,
                                                  uint8_t flags, uint8_t lock, StData* data);

/* Read a reader system parameter. On status 1, *data holds a new data object with its bytes. */
STAPI_API int32_t STAPI_CALL SkyeTek_GetSystemParameter(StReader reader, uint32_t parameter,
                                                        StData** data);

/* Write a reader system parameter from a data object the caller still owns. */
STAPI_API int32_t STAPI_CALL SkyeTek_SetSystemParameter(StReader reader, uint32_t parameter,
                                                        StData* data);

/* A new data object of size bytes for the caller to fill, or NULL; give it back with
 * SkyeTek_FreeData. */
STAPI_API StData* STAPI_CALL SkyeTek_AllocateData(uint32_t size);

/* Give back a data object from SkyeTek_AllocateData, SkyeTek_ReadTagData or
 * SkyeTek_GetSystemParameter. */
STAPI_API void STAPI_CALL SkyeTek_FreeData(StData* data);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_SDK_STAPI_H */
