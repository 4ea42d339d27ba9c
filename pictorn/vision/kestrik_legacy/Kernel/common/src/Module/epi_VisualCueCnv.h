#ifndef EPI_VISUALCUECNV_H
#define EPI_VISUALCUECNV_H

#include "ebs_ObjectRef.h"
#include "ege_Cluster2D.h"
#include "epi_Module.h"
#include "evc_CueArr.h"
#include "evc_CueImage.h"

/** Turns the carrier's grey image and landmark graph into a visual cue: the transform makes a cue
 *  image, the cues at the graph's nodes form a collection, stored with the image id as an id cue. */
class epi_VisualCueCnv : public epi_Module
{
public:
	epi_VisualCueCnv() {}
	epi_VisualCueCnv( const epi_VisualCueCnv& cnvA ) : ert_RefCounter(), epi_Module( cnvA ) { copy( cnvA ); }
	epi_VisualCueCnv& operator=( const epi_VisualCueCnv& cnvA ) { copy( cnvA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	using epi_Module::copy;
	/** the module part and deep copies of both references (no working members) */
	virtual void copy( const epi_VisualCueCnv& cnvA );

	/** builds the working members and takes the carrier's image and graph */
	void init() const;

	ebs_ObjectRef trafoRefE;
	ebs_ObjectRef outCueRefE;

	// working members, built on the first run
	mutable evc_TrafoPtr trafoE;
	mutable evc_CueImagePtr cueImageE;
	mutable ert_TmplPtr< evc_IdCue > outCueE;
	mutable ert_TmplPtr< evc_CueCollection > cueCollectionE;
	mutable ebs_ObjectPtr byteImageE;
	mutable ege_Cluster2D clusterE;
};

#endif
