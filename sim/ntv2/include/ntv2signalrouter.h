// The crosspoints of a channel's widgets, whether or not a given board has them. Any thread may call these.
// A channel or connector that does not exist gives the invalid crosspoint.
#pragma once

#include "ntv2publicinterface.h"

// Each input crosspoint that is connected, with the output that feeds it.
typedef std::map<NTV2InputXptID, NTV2OutputXptID> NTV2XptConnections;  // NOLINT(modernize-use-using)

AJAExport NTV2InputXptID GetFrameStoreInputXptFromChannel(NTV2Channel _channel, bool _secondStream = false);
AJAExport NTV2OutputXptID GetFrameStoreOutputXptFromChannel(NTV2Channel _channel, bool _rgb = false);

AJAExport NTV2InputXptID GetCSCInputXptFromChannel(NTV2Channel _channel, bool _key = false);
AJAExport NTV2OutputXptID GetCSCOutputXptFromChannel(NTV2Channel _channel, bool _key = false, bool _rgb = false);

AJAExport NTV2InputXptID GetDLInInputXptFromChannel(NTV2Channel _channel, bool _linkB = false);
AJAExport NTV2OutputXptID GetDLInOutputXptFromChannel(NTV2Channel _channel);
AJAExport NTV2InputXptID GetDLOutInputXptFromChannel(NTV2Channel _channel);
AJAExport NTV2OutputXptID GetDLOutOutputXptFromChannel(NTV2Channel _channel, bool _linkB = false);

// One mixer serves two neighbouring channels.
AJAExport NTV2InputXptID GetMixerFGInputXpt(NTV2Channel _channel, bool _key = false);
AJAExport NTV2InputXptID GetMixerBGInputXpt(NTV2Channel _channel, bool _key = false);
AJAExport NTV2OutputXptID GetMixerOutputXptFromChannel(NTV2Channel _channel, bool _key = false);

// There are four multiplexers. The output of a fifth is black.
AJAExport NTV2InputXptID GetTSIMuxInputXptFromChannel(NTV2Channel _multiplexer, bool _linkB = false);
AJAExport NTV2OutputXptID GetTSIMuxOutputXptFromChannel(NTV2Channel _multiplexer, bool _linkB = false,
                                                        bool _rgb = false);

AJAExport NTV2OutputXptID GetSDIInputOutputXptFromChannel(NTV2Channel _channel, bool _secondStream = false);
// HDMI inputs 3 and 4 have no quadrants: all but the first are black.
AJAExport NTV2OutputXptID GetInputSourceOutputXpt(NTV2InputSource _source, bool _sdiSecondStream = false,
                                                  bool _hdmiRgb = false, UWord _hdmiQuadrant = 0);

AJAExport NTV2InputXptID GetSDIOutputInputXpt(NTV2Channel _channel, bool _secondStream = false);
// A quadrant above 3 means the plain HDMI input.
AJAExport NTV2InputXptID GetOutputDestInputXpt(NTV2OutputDestination _destination, bool _sdiSecondStream = false,
                                               UWord _hdmiQuadrant = 99);
