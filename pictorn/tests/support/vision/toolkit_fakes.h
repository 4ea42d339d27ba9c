#ifndef VISION_TOOLKIT_FAKES_H
#define VISION_TOOLKIT_FAKES_H

// Test doubles of the toolkit tests, registered as the small class library "egm" (kernel
// library 10), so that model blobs stay short text streams naming them.

#include <string>
#include <vector>

#include "epi_Module.h"
#include "evc_Cue.h"
#include "evc_Relator.h"
#include "ets_FloatVec.h"
#include "vcv_CueCreator.h"
#include "vpf_Feature.h"
#include "vtk/vtk_Error.h"

extern ebs_ClassId egm_classIdArrG[ 10 ];

/** registers the doubles and every vision library once */
void egm_init();

/** A face finder that approves facesE planted faces per image: face i has confidence
 *  0.9 - 0.1 i, track id 10 + i, box (10 i, 20, 10 i + 8, 30) and a toolkit graph of two nodes
 *  (ids 0 and 1). With colourE it refuses a carrier without a colour image. */
class egm_FaceModule : public epi_Module
{
public:
	egm_FaceModule() {}
	egm_FaceModule( const egm_FaceModule& moduleA ) : ert_RefCounter(), epi_Module() { operator=( moduleA ); }
	using epi_Module::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	egm_FaceModule& operator=( const egm_FaceModule& moduleA );
	const ebs_ClassId& classId() const override { return egm_classIdArrG[ 1 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	void inProcess() const override;
	epi_CommonDCR out() const override;
	bool canExecute( const ebs_String& commandA ) const override;
	using epi_Module::execute;
	void* execute( const ebs_String& commandA, void* argPtrA ) override;

	int32 facesE = 1;
	bool colourE = false;
	float qualityE = 0.5f;
	// working state
	mutable int32 runsE = 0;
	mutable int32 nextE = 0;
};

/** A relator without fields. */
class egm_Relator : public evc_Relator
{
public:
	egm_Relator() {}
	egm_Relator( const egm_Relator& relatorA ) : ert_RefCounter(), evc_Relator( relatorA ) {}
	using evc_Relator::operator=;
	const ebs_ClassId& classId() const override { return egm_classIdArrG[ 2 ]; }
};

/** Relators derived from the two retired relator classes. */
class egm_RetiredRelator100 : public egm_Relator
{
public:
	const ebs_ClassId& classId() const override { return egm_classIdArrG[ 3 ]; }
};

class egm_RetiredRelator101 : public egm_Relator
{
public:
	const ebs_ClassId& classId() const override { return egm_classIdArrG[ 4 ]; }
};

/** A cue exporting a fixed list of words. */
class egm_WordCue : public evc_Cue
{
public:
	egm_WordCue() {}
	explicit egm_WordCue( std::vector< uint32 > wordsA ) : wordsE( std::move( wordsA ) ) {}
	egm_WordCue( const egm_WordCue& cueA ) : ert_RefCounter(), evc_Cue( cueA ), wordsE( cueA.wordsE ) {}
	using evc_Cue::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return egm_classIdArrG[ 5 ]; }
	int32 exportSize() const override { return int32( wordsE.size() ); }
	/** copies the words and returns their number; like the library's cues it refuses a buffer
	 *  too small for them */
	int32 exportArr( uint32* arrA, int32 arrSizeA ) const override;

	std::vector< uint32 > wordsE;
};

/** A cue creator making a normal-header toolkit template whose body holds the image's width,
 *  height and first pixel, the graph's node count and the score (float); every call is counted
 *  in callsG. */
class egm_CueCreator : public vcv_CueCreator
{
public:
	egm_CueCreator() {}
	egm_CueCreator( const egm_CueCreator& cA ) : ert_RefCounter(), vcv_CueCreator() { operator=( cA ); }
	egm_CueCreator& operator=( const egm_CueCreator& cA ) { operator=( static_cast< const ebs_Object& >( cA ) ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return egm_classIdArrG[ 6 ]; }
	uint32 cueClassId() const override;
	uint32 imageClassId() const override { return imageClassE; }
	int32 cueFormatId() const override { return templateIdE; }
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, float scoreA, evc_Cue& cueA ) const override;

	int32 templateIdE = 21;
	uint32 imageClassE = 0x4005; // eim_ByteImage
	/** the class of the last image seen */
	static uint32 lastImageClassG;
	static int32 callsG;
};

/** A module that sets the carrier's confidence to confE (and, with nodesE > 0, a graph of that
 *  many nodes); its runs are counted in runsG. */
class egm_ScoreModule : public epi_Module
{
public:
	egm_ScoreModule() {}
	egm_ScoreModule( const egm_ScoreModule& mA ) : ert_RefCounter(), epi_Module() { operator=( mA ); }
	egm_ScoreModule& operator=( const egm_ScoreModule& mA ) { operator=( static_cast< const ebs_Object& >( mA ) ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return egm_classIdArrG[ 7 ]; }
	void inProcess() const override;

	float confE = 0.5f;
	int32 nodesE = 0;
	static int32 runsG;
};

/** A patch scorer: gainE times the mean of its widthE x heightE patch (or scoreE when gainE is
 *  0); the last patch's first byte and stride are kept. */
class egm_PatchScorer : public vpf_Feature
{
public:
	egm_PatchScorer() {}
	egm_PatchScorer( const egm_PatchScorer& sA ) : ert_RefCounter(), vpf_Feature() { operator=( sA ); }
	egm_PatchScorer& operator=( const egm_PatchScorer& sA ) { operator=( static_cast< const ebs_Object& >( sA ) ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return egm_classIdArrG[ 9 ]; }
	int32 patchWidth() const override { return widthE; }
	int32 patchHeight() const override { return heightE; }
	using vpf_Feature::activity;
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	float activity( const uint8* patchA, int32 strideA ) const override;

	int32 widthE = 4;
	int32 heightE = 4;
	float gainE = 0.0f;
	float scoreE = 0.0f;
	static int32 callsG;
	static int32 lastStrideG;
};

/** the text of the vtk_Error that fA throws, or "(no vtk_Error)" */
template< class F > std::string egm_vtkErrorOf( F fA )
{
	try
	{
		fA();
	}
	catch( const vtk_Error& errorA )
	{
		return errorA.what();
	}
	return "(no vtk_Error)";
}

/** the text blob of an object */
std::string egm_textBlob( const ebs_Object& objectA );
/** the binary blob of an object */
std::string egm_binaryBlob( const ebs_Object& objectA );

#endif
