// The entry of the audio and video module (see CCDAvModuleApi.h).

#include "import/av/CCDAvAudioTags_p.h"
#include "import/av/CCDAvModuleApi.h"
#include "import/av/CCDAvVideo_p.h"

namespace {

CCDAvVideoDecoding *newVideoDecoder()
{
    return new CCDAvVideoDecoder;
}

const CCDAvModuleApi kApi{kCCDAvModuleVersion, CCDAvAudioTags::read, CCDAvAudioTags::lyrics, CCDVideoProbe::probeFile,
                          newVideoDecoder};

} // namespace

extern "C" __attribute__((visibility("default"))) const CCDAvModuleApi *lumoraAvModule()
{
    return &kApi;
}
