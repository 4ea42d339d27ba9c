#ifndef EVC_INIT_H
#define EVC_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'evc' (library type 21) */
extern ebs_ClassId evc_classIdArrG[ 29 ];

constexpr uint32 evc_NoClass_ID = 0x15000;
constexpr uint32 evc_Cue_ID = 0x15001;
constexpr uint32 evc_CueImage_ID = 0x15002;
constexpr uint32 evc_Trafo_ID = 0x15003;
constexpr uint32 evc_Relator_ID = 0x15004;
constexpr uint32 evc_CueCollection_ID = 0x15005;
constexpr uint32 evc_CueGraph_ID = 0x15006;
constexpr uint32 evc_CueArr_ID = 0x15007;
constexpr uint32 evc_GraphImageRelator_ID = 0x15008;
constexpr uint32 evc_IdCue_ID = 0x15009;
constexpr uint32 evc_CueCollectionRelator_ID = 0x1500A;
constexpr uint32 evc_DispSimRelator_ID = 0x1500B;
constexpr uint32 evc_Integrator_ID = 0x1500C;
constexpr uint32 evc_GraphTrainParam_ID = 0x1500D;
constexpr uint32 evc_ScanDispGraphImageRelator_ID = 0x1500E;
constexpr uint32 evc_FloatCue_ID = 0x1500F;
constexpr uint32 evc_CompactCue_ID = 0x15010;
constexpr uint32 evc_CompactCueRelator_ID = 0x15011;
constexpr uint32 evc_ObjectCue_ID = 0x15012;
constexpr uint32 evc_ArrRelator_ID = 0x15013;
constexpr uint32 evc_ExtCue_ID = 0x15014;
constexpr uint32 evc_ExtRelator_ID = 0x15015;
constexpr uint32 evc_Clusterer_ID = 0x15016;
constexpr uint32 evc_ClusterRelator_ID = 0x15017;
constexpr uint32 evc_Searcher_ID = 0x15018;
constexpr uint32 evc_PreCue_ID = 0x15019;
constexpr uint32 evc_PreCueCreator_ID = 0x1501A;
constexpr uint32 evc_CueInfo_ID = 0x1501B;
constexpr uint32 evc_CueInfoArr_ID = 0x1501C;

void evc_init();
void evc_registerClasses();
ebs_Object* evc_create( uint32 classIdA );

#endif
