/*
 * Pairs each COM class with its registry script and its factory, in the one table that class
 * lookup, registration and unregistration all walk.
 */
#include "module/class_table.h"

#include <kestrix/device_aja2.h>

#include "capture/capture_object.h"
#include "module/resource_ids.h"
#include "playout/renderer_object.h"

namespace kx {
namespace {

ClassEntry g_classes[] = {
    {__uuidof(KXCaptureAJA2), IDR_CAPTURE_SCRIPT, ClassFactory(ClassFactory::Create<CCoKXCaptureAJA2>)},
    {__uuidof(KXRendererAJA2), IDR_RENDERER_SCRIPT, ClassFactory(ClassFactory::Create<CCoKXRendererAJA2>)},
};

}  // namespace

std::span<ClassEntry> ClassTable() noexcept {
    return g_classes;
}

}  // namespace kx
