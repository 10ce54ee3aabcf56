// Marks what ntv2_sim.dll exports.
#pragma once

#ifdef ntv2_sim_EXPORTS
#define AJAExport __declspec(dllexport)
#else
#define AJAExport __declspec(dllimport)
#endif
