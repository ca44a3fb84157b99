#include "reader/system_parameter.h"

#include "hex.h"
#include "util/on_scope_exit.h"

namespace korvel {

void ReadSystemParameter(StReader reader, std::uint32_t parameter, IntArray& values) {
    values.Clear();
    StData* data = nullptr;
    const std::int32_t status = SkyeTek_GetSystemParameter(reader, parameter, &data);
    if (status != 1) {
        // A failed read hands back nothing usable, but what it did hand back is still owed.
        if (data != nullptr) {
            SkyeTek_FreeData(data);
        }
        return;
    }
    if (data == nullptr) {
        return;
    }
    const OnScopeExit give_back([data] { SkyeTek_FreeData(data); });
    for (std::uint32_t i = 0; i < data->length; ++i) {
        values.Append(data->bytes[i]);
    }
}

void WriteSystemParameter(StReader reader, std::uint32_t parameter, const IntArray& values) {
    StData* data = SkyeTek_AllocateData(values.Count());
    if (data == nullptr) {
        // Without a data object there is nothing to send; the caller reads the value back anyway.
        return;
    }
    // An object that holds less than asked for cannot carry the value: sending none is safer.
    if (data->length < values.Count() || (values.Count() > 0 && data->bytes == nullptr)) {
        SkyeTek_FreeData(data);
        return;
    }
    for (std::uint32_t i = 0; i < values.Count(); ++i) {
        data->bytes[i] = static_cast<std::uint8_t>(values[i] & 0xFF);
    }
    SkyeTek_SetSystemParameter(reader, parameter, data);
    SkyeTek_FreeData(data);
}

std::string VersionText(StReader reader) {
    IntArray values;
    ReadSystemParameter(reader, VERSION_PARAMETER, values);
    std::string text;
    for (std::int32_t value : values) {
        const std::uint8_t byte = static_cast<std::uint8_t>(value);
        AppendHexBytes(text, std::span(&byte, 1));
    }
    return text;
}

}  // namespace korvel
