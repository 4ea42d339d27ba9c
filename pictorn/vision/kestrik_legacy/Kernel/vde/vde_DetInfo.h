#ifndef VDE_DETINFO_H
#define VDE_DETINFO_H

#include "ebs_Arrays.h"
#include "ebs_Object.h"
#include "ets_Shapes.h"
#include "ets_Vectors.h"

class egp_SpatialGraph;

/** One raw detection: window (x, y, scale), pose angles in degrees, activation,
 *  reference graph index and the number of raw detections merged into it. */
class vde_DetInfo : public ebs_Object
{
public:
	vde_DetInfo() : tilt( 0.0f ), pan( 0.0f ), roll( 0.0f ), act( 0.0f ), gdx( 0 ), hit( 1 ) {}
	vde_DetInfo( const ets_Float3DVec& ulsA, float actA, float tiltA = 0.0f, float panA = 0.0f, float rollA = 0.0f,
	             int32 gdxA = 0, int32 hitA = 1 )
		: uls( ulsA ), tilt( tiltA ), pan( panA ), roll( rollA ), act( actA ), gdx( gdxA ), hit( hitA ) {}
	vde_DetInfo( const vde_DetInfo& infoA ) : ert_RefCounter(), ebs_Object(), uls( infoA.uls ), tilt( infoA.tilt ), pan( infoA.pan ),
		roll( infoA.roll ), act( infoA.act ), gdx( infoA.gdx ), hit( infoA.hit ) {}
	vde_DetInfo& operator=( const vde_DetInfo& infoA );

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the window from (x, y) to (x + widthA * s, y + heightA * s) */
	ets_FloatRect window( int32 widthA, int32 heightA ) const;

	ets_Float3DVec uls;
	float tilt;
	float pan;
	float roll;
	float act;
	int32 gdx;
	int32 hit;
};

/** A list of detections with confidence ordering, grouping and suppression. */
class vde_DetInfoArr : public ert_TmplArr< vde_DetInfo >, public ebs_Object
{
	typedef ert_TmplArr< vde_DetInfo > ArrT;

public:
	vde_DetInfoArr() {}
	vde_DetInfoArr( const vde_DetInfoArr& arrA ) : ert_RefCounter(), ArrT( arrA ), ebs_Object() {}
	vde_DetInfoArr& operator=( const vde_DetInfoArr& arrA ) { if( &arrA != this ) ArrT::operator=( arrA ); return *this; }
	using ArrT::size;
	using ArrT::operator[];

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::size( 0 ); }

	void append( const vde_DetInfo& infoA );
	/** element indices by act: order 0 ascending, 1 descending, else element order */
	ebs_IntArr sortedIndexArr( int32 orderA ) const;
	/** groups overlapping detections around the strongest ones; returns the group count */
	int32 overlapGroups( float overlapThrA, int32 widthA, int32 heightA, ebs_IntArr& indexArrA, ebs_IntArr& countArrA ) const;
	int32 removeLowHits( int32 minHitsA );
	int32 suppressOverlaps( float overlapThrA, int32 widthA, int32 heightA );
	/** as suppressOverlaps, removing only detections of equal pan and tilt */
	int32 suppressPoseOverlaps( float overlapThrA, int32 widthA, int32 heightA );

private:
	int32 suppress( float overlapThrA, int32 widthA, int32 heightA, bool poseA );
};

/** true when the windows overlap by more than thrA of the smaller one's area */
bool vde_overlap( const ets_FloatRect& aA, const ets_FloatRect& bA, float thrA );

/** non-maximum suppression over windows (x, y, scale) and their activations; returns the new size */
int32 vde_suppressOverlaps( float overlapThrA, int32 widthA, int32 heightA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA );
/** the same, moving a third parallel array along */
int32 vde_suppressOverlaps( float overlapThrA, int32 widthA, int32 heightA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA,
                            ebs_FloatArr& extraArrA );

/** Turns a landmark graph into a bounding box. */
class vde_BoxParam : public ebs_Object
{
public:
	vde_BoxParam() : aspectRatio( 1.0f ), scale( 1.0f ) {}
	vde_BoxParam( const vde_BoxParam& paramA ) : ert_RefCounter(), ebs_Object(), aspectRatio( paramA.aspectRatio ), scale( paramA.scale ),
		offset( paramA.offset ), poseOffset( paramA.poseOffset ) {}
	vde_BoxParam& operator=( const vde_BoxParam& paramA );

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	ets_FloatRect box( const egp_SpatialGraph& graphA ) const;

	float aspectRatio;
	float scale;
	ets_Float2DVec offset;
	ets_Float3DVec poseOffset;
};

#endif
