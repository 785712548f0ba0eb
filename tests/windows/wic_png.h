#pragma once
// Reads a PNG file with the system's own decoder (Windows Imaging Component) as premultiplied colour
// words 0x00RRGGBB, as cairo keeps them: what a picture looks like drawn over black.

#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/picture_compare.h"

namespace orvella::test {

inline std::vector<std::uint32_t> read_png_words(const std::string& path, int& width, int& height) {
    std::vector<std::uint32_t> words;
    width = height = 0;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    const std::wstring wide(path.begin(), path.end());
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                        nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
        UINT w = 0, h = 0;
        converter->GetSize(&w, &h);
        words.resize(static_cast<std::size_t>(w) * h);
        if (SUCCEEDED(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(words.size() * 4),
                                            reinterpret_cast<BYTE*>(words.data())))) {
            for (auto& word : words) word &= 0xFFFFFFu;
            width = static_cast<int>(w);
            height = static_cast<int>(h);
        } else {
            words.clear();
        }
    }
    if (converter != nullptr) converter->Release();
    if (frame != nullptr) frame->Release();
    if (decoder != nullptr) decoder->Release();
    if (factory != nullptr) factory->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return words;
}

}  // namespace orvella::test
