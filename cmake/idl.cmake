# Headers and the type library from IDL, by Wine's compiler under MinGW and by MIDL under MSVC.
set(KX_IDL_SOURCE_DIR ${PROJECT_SOURCE_DIR}/include/kestrix)
set(KX_IDL_BINARY_DIR ${PROJECT_BINARY_DIR}/include/kestrix)
file(MAKE_DIRECTORY ${KX_IDL_BINARY_DIR})
file(GLOB KX_IDL_INPUTS CONFIGURE_DEPENDS ${KX_IDL_SOURCE_DIR}/*.idl ${KX_IDL_SOURCE_DIR}/*.h)

# kx_compile_idl(idl output): `output` is a header (.h) or a type library (.tlb).
function(kx_compile_idl idl output)
    cmake_path(GET output EXTENSION LAST_ONLY kind)
    if(MSVC)
        string(REPLACE "." "/" switch ${kind})
        set(command midl /nologo /env x64 /I ${KX_IDL_SOURCE_DIR} ${switch} ${output})
    else()
        set(command x86_64-w64-mingw32-widl --win64 -I${KX_IDL_SOURCE_DIR} -I/usr/include/wine/wine/windows
            -L/usr/lib/x86_64-linux-gnu/wine/x86_64-windows $<IF:$<STREQUAL:${kind},.h>,-h,-t> -o ${output})
        # Imports in quotes, as MIDL writes them, are found beside the header without a further include path.
        if(kind STREQUAL ".h")
            set(afterwards COMMAND sed -E -i [[s/^#include <([a-z0-9_]+\.h)>/#include "\1"/]] ${output})
        endif()
    endif()
    # The header quotes the IDL's path, which therefore is a relative one.
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${command} ${idl}
        ${afterwards}
        DEPENDS ${KX_IDL_INPUTS}
        WORKING_DIRECTORY ${KX_IDL_SOURCE_DIR}
        VERBATIM)
endfunction()
