#ifndef EVC_CUE_H
#define EVC_CUE_H

#include "ebs_Object.h"
#include "evc_Init.h"

class ets_Float2DVec;
class ets_FloatVec;
class evc_Relator;
class evc_CueImage;
class eim_Image;

/** Turns an image into a cue image from which cues can be taken at any position. */
class evc_Trafo : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;
	virtual bool isCompatible( const evc_Trafo& trafoA ) const = 0;
	/** the class of the cue image this transform fills */
	virtual const ebs_ClassId& cueImageClassId() const = 0;
	virtual void transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const = 0;
};

typedef ert_TmplPtr< evc_Trafo > evc_TrafoPtr;

/** class record of the cue library's class with that number */
const ebs_ClassId& evc_cid( uint32 idA );

/** A feature record that can be compared with other cues and exported as a word template. */
class evc_Cue : public ebs_Object
{
public:
	evc_Cue() {}
	evc_Cue( const evc_Cue& ) : ert_RefCounter(), ebs_Object() {}
	const ebs_ClassId& classId() const override;

	/** typed-copy hook of the derived cues */
	virtual void typedCopy() {}
	virtual int32 formatId() const;
	virtual float score() const;
	virtual void score( float scoreA );
	virtual int32 exportSize() const;
	virtual int32 exportArr( uint32* arrA, int32 arrSizeA ) const;
	virtual int32 importArr( const uint32* arrA, int32 arrSizeA );
	virtual float sim( const evc_Cue& cueA ) const;
	/** the similarity the relator gives to this cue and cueA */
	virtual float sim( const evc_Cue& cueA, const evc_Relator& relatorA ) const;
	virtual float disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const;
	virtual void vec( const evc_Cue& cueA, ets_FloatVec& vecA ) const;
	/** the transform that makes cue images holding cues of this kind; none in the base */
	virtual evc_TrafoPtr createTrafo( int32 precisionA ) const;
};

/** Counted pointer to a cue, with creation by class id. */
class evc_CuePtr : public ert_TmplPtr< evc_Cue >
{
public:
	evc_CuePtr() {}
	evc_CuePtr( evc_Cue* cueA ) : ert_TmplPtr< evc_Cue >( cueA ) {}
	evc_CuePtr( const evc_CuePtr& ptrA ) : ert_TmplPtr< evc_Cue >( ptrA ) {}
	evc_CuePtr& operator=( const evc_CuePtr& ptrA ) { assign( ptrA.ptr() ); return *this; }
	evc_CuePtr& operator=( evc_Cue* cueA ) { assign( cueA ); return *this; }

	/** holds a new cue of that class (hand-over rule); the class must be a cue */
	evc_CuePtr& create( const ebs_ClassId& classIdA );
};

/** word count of an exported block: its byte size (word 0) / 4 */
inline int32 evc_blockWords( const uint32* arrA ) { return int32( arrA[ 0 ] >> 2 ); }

/** sum of the words, modulo 2^32 */
uint32 evc_wordSum( const uint32* arrA, int32 sizeA );

/** the checksum word that makes a block whose other words sum to sumA sum to 0xFFFFFFFF */
inline uint32 evc_checkWord( uint32 sumA ) { return 0xFFFFFFFFu - sumA; }

/** a template is sound when present, shorter than 65,536 words and summing to 0xFFFFFFFF */
bool evc_checkSum( const uint32* arrA );

/** similarity of two exported templates (compact cues and arrays of them) */
float evc_sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA );
/** the same, each size taken from the block's word 0 */
float evc_sim( const uint32* arr1A, const uint32* arr2A );

#endif
