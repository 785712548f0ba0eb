/*
 * Decodes the first frame of a PNG and returns its pixels row by row, or an empty vector if a step
 * fails. One function runs the decoding chain; the other wraps it in COM start-up and shutdown,
 * and is the one to call from a thread that has not set up COM.
 */
#pragma once
// Reads a PNG file with the system's own decoder (Windows Imaging Component) as premultiplied colour
// words 0x00RRGGBB, as cairo keeps them: what a picture looks like drawn over black.

#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/picture_compare.h"
#include "system/com_ptr.h"

namespace orvella::test {

inline std::vector<std::uint32_t> decode_png_words(const std::wstring& path, int& width, int& height) {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    std::vector<std::uint32_t> words;
    UINT w = 0, h = 0;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.put_void())) ||
        FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&w, &h))) {
        return words;
    }
    // Widens before multiplying, so that the product is not computed in 32 bits.
    words.resize(static_cast<std::size_t>(w) * h);
    if (FAILED(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(words.size() * 4),
                                     reinterpret_cast<BYTE*>(words.data()))))
        return {};
    // Drops the alpha byte: 0x80402010 becomes 0x00402010.
    for (auto& word : words) word &= 0xFFFFFFu;
    // The size is written only on success; on failure the caller's zeros stay.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return words;
}

inline std::vector<std::uint32_t> read_png_words(const std::string& path, int& width, int& height) {
    width = height = 0;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The COM pointers live inside this call, so they are released before CoUninitialize. The path
    // is widened byte by byte, which suits ASCII names.
    const std::vector<std::uint32_t> words =
        decode_png_words(std::wstring(path.begin(), path.end()), width, height);
    // S_FALSE, for COM already set up on this thread, also counts as success and needs its own
    // CoUninitialize; a failed call must not be balanced.
    if (SUCCEEDED(com)) CoUninitialize();
    return words;
}

}  // namespace orvella::test
