# kx_ntv2 is the board interface that KX_NTV2 chose. Both kinds answer to the same spellings:
# <ntv2card.h> and its neighbours, <ajaanc/includes/...> and <ajabase/...>.
set(KX_NTV2 sim CACHE STRING "The board interface to link: sim (simulated boards) or sdk (AJA's installed SDK)")
set_property(CACHE KX_NTV2 PROPERTY STRINGS sim sdk)

add_library(kx_ntv2 INTERFACE)

if(KX_NTV2 STREQUAL "sim")
    target_link_libraries(kx_ntv2 INTERFACE ntv2_sim)
elseif(KX_NTV2 STREQUAL "sdk")
    # From 17.6 on the SDK has no CNTV2Config2110.
    find_package(ajantv2 17.5...<17.6 CONFIG REQUIRED)
    target_link_libraries(kx_ntv2 INTERFACE AJA::ajantv2)
else()
    message(FATAL_ERROR "KX_NTV2 is \"${KX_NTV2}\"; it must be sim or sdk")
endif()
