#include <wincodec.h>
#include <windows.h>

#include "system/com_ptr.h"
#include "system/program_console.h"
#include "tools/png_file.h"

namespace orvella {
namespace {

bool encode(const Pixmap& pixmap, const std::wstring& path) {
    const auto width = static_cast<UINT>(pixmap.width()), height = static_cast<UINT>(pixmap.height());
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IWICBitmap> bitmap;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.put_void())) ||
        FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(width, height))) {
        return false;
    }
    // The frame's words are cairo's: premultiplied, blue in the lowest byte. The encoder takes the
    // format it can write (straight RGBA for PNG), and WriteSource converts to it.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppPBGRA;
    auto* words = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(pixmap.words().data()));
    return SUCCEEDED(frame->SetPixelFormat(&format)) &&
           SUCCEEDED(factory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat32bppPBGRA, width * 4,
                                                     width * height * 4, words, bitmap.put())) &&
           SUCCEEDED(frame->WriteSource(bitmap.get(), nullptr)) && SUCCEEDED(frame->Commit()) &&
           SUCCEEDED(encoder->Commit());
}

}  // namespace

bool write_png(const Pixmap& pixmap, const std::string& path) {
    // Windows's own PNG encoder (Windows Imaging Component), reached through COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool written = encode(pixmap, utf8_path(path).wstring());
    if (SUCCEEDED(com)) CoUninitialize();
    return written;
}

}  // namespace orvella
