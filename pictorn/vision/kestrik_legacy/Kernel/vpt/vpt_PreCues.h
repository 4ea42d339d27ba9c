#ifndef VPT_PRE_CUES_H
#define VPT_PRE_CUES_H

#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "evc_CueInfo.h"
#include "ets_Vectors.h"
#include "vde_Pose.h"
#include "vpt_Jpv.h"

/** A landmark graph without edges as its run-length coded stream: the node count, then four
 *  byte planes of the principal matrix (16.16), the positions (24.8), the ids and the bit fields. */
void vpt_graphEncode( const egp_SpatialGraph& graphA, ebs_ByteArr& outA );
/** the graph of a stored stream; its bit fields come back with bit 31 set */
egp_SpatialGraph vpt_graphDecode( const ebs_ByteArr& inA );

/** A face cut out in the normalized frame, kept as block-coded planes with its coded graph. */
class vpt_JpvPreCue : public evc_PreCue
{
public:
	vpt_JpvPreCue() = default;
	vpt_JpvPreCue( const vpt_JpvPreCue& cueA ) : ert_RefCounter(), evc_PreCue() { operator=( cueA ); }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	eim_PreImage& operator=( const eim_PreImage& imageA ) override { return static_cast< eim_PreImage& >( operator=( static_cast< const ebs_Object& >( imageA ) ) ); }
	virtual vpt_JpvPreCue& operator=( const vpt_JpvPreCue& cueA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 width() const override { return widthE; }
	int32 height() const override { return heightE; }
	bool hasByteImage() const override { return true; }
	void getByteImage( eim_ByteImage& imageA ) const override;
	bool hasUVByteImage() const override { return uvDataE.size() > 0; }
	void getUVByteImage( eim_UVByteImage& imageA ) const override;
	virtual int32 binarySize() const { return binarySizeE; }
	virtual int32 id() const { return idE; }
	virtual bool isCoded() const { return true; }
	void getGraph( egp_SpatialGraph& graphA ) const override;
	/** stores the length of the binary form */
	void measureBinarySize();

	int32 idE = 0;
	int32 widthE = 0;
	int32 heightE = 0;
	int32 binarySizeE = 0;
	ebs_ByteArr yDataE;
	ebs_ByteArr uvDataE;
	ebs_ByteArr graphDataE;
	float uvScaleE = 1.0f;
	vpt_JpvParam yParamE;
	vpt_JpvParam uvParamE;

private:
	void writeFields( esm_OutStream& outA ) const;
	void readFields( esm_InStream& inA );
};

/** Makes vpt_JpvPreCue objects: the face aligned onto the reference graph, cut out at the
 *  reference size and coded. */
class vpt_JpvPreCueCreator : public evc_PreCueCreator
{
public:
	vpt_JpvPreCueCreator();
	vpt_JpvPreCueCreator( const vpt_JpvPreCueCreator& creatorA ) : ert_RefCounter(), evc_PreCueCreator() { operator=( creatorA ); }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vpt_JpvPreCueCreator& operator=( const vpt_JpvPreCueCreator& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	const ebs_ClassId& preCueClassId() const override;
	using evc_PreCueCreator::createPreCue;
	void createPreCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, int32 idA, evc_PreCue& preCueA ) const override;

	/** the normalized reference graph: the ref graph scaled to the ref distance and moved so that
	 *  the origin lies ref center away from its centre */
	egp_SpatialGraph normalizedRefGraph() const;
	/** the map from the image onto the normalized frame and that frame's size, for a face graph */
	void normalizingMap( const egp_SpatialGraph& graphA, ets_Float3DAlt& altA, float& widthA, float& heightA ) const;

	ebs_ObjectRef refGraphE;
	bool uprightE = false;
	bool allowColorE = true;
	vde_RefDistance refDistanceE;
	ets_Float3DVec refCenterE;
	float refWidthE = 200.0f;
	float refHeightE = 240.0f;
	float uvScaleE = 1.0f;
	vpt_JpvParam yParamE;
	vpt_JpvParam uvParamE;
	float yRefContrastE = -1.0f;

private:
	mutable eim_ByteImage workImageE;
	mutable eim_UVByteImage workUVE;
};

/** A face kept uncompressed: the face region at about the normalized scale and its landmark
 *  graph in that image's coordinates, with an id, its binary size and a hash of its bytes. */
class vpt_SclPreCue : public evc_PreCue
{
public:
	vpt_SclPreCue() = default;
	vpt_SclPreCue( const vpt_SclPreCue& cueA ) : ert_RefCounter(), evc_PreCue() { operator=( cueA ); }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	eim_PreImage& operator=( const eim_PreImage& imageA ) override { return static_cast< eim_PreImage& >( operator=( static_cast< const ebs_Object& >( imageA ) ) ); }
	virtual vpt_SclPreCue& operator=( const vpt_SclPreCue& cueA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 width() const override { return imageE.width(); }
	int32 height() const override { return imageE.height(); }
	bool hasByteImage() const override { return true; }
	void getByteImage( eim_ByteImage& imageA ) const override { imageA = imageE; }
	virtual int32 binarySize() const { return binarySizeE; }
	virtual int32 id() const { return idE; }
	virtual bool isScaled() const { return true; }
	void getGraph( egp_SpatialGraph& graphA ) const override { graphA = graphE; }
	/** stores the length of the binary form and the hash of its bytes (both measured as 0) */
	void measure();

	int32 idE = 0;
	eim_ByteImage imageE;
	egp_SpatialGraph graphE;
	int32 binarySizeE = 0;
	uint32 hashE = 0;

private:
	void writeFields( esm_OutStream& outA ) const;
	void readFields( esm_InStream& inA );
};

/** Makes vpt_SclPreCue objects: the face region cut out unscaled, resampled to the normalized
 *  size, or shrunk by a whole factor, by how many source pixels one normalized pixel covers. */
class vpt_SclPreCueCreator : public evc_PreCueCreator
{
public:
	vpt_SclPreCueCreator() = default;
	vpt_SclPreCueCreator( const vpt_SclPreCueCreator& creatorA ) : ert_RefCounter(), evc_PreCueCreator() { operator=( creatorA ); }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vpt_SclPreCueCreator& operator=( const vpt_SclPreCueCreator& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	const ebs_ClassId& preCueClassId() const override;
	using evc_PreCueCreator::createPreCue;
	void createPreCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, int32 idA, evc_PreCue& preCueA ) const override;

	ebs_ObjectRef refGraphE;
	float refDistanceE = 0.0f;
	ets_Float3DVec refCenterE;
	float refWidthE = 0.0f;
	float refHeightE = 0.0f;
	float sclThrE = 0.0f;
};

#endif
