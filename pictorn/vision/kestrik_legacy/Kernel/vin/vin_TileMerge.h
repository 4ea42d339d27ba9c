#ifndef VIN_TILEMERGE_H
#define VIN_TILEMERGE_H

#include <string>

#include "ebs_ObjectRef.h"
#include "eim_ByteImage.h"
#include "vin_Net.h"
#include "vlf_Tracer.h"

/** A scan tracer split in two networks: the tile network runs once per grid cell into the tile
 *  map, the merge network turns the 2 x 2 blocks under a window into its outputs.
 *  Net is vin_Net or vin_Int8Net, Img the network's image class. */
template< class Net, class Img > class vin_TileMergeTracer : public vlf_Tracer
{
public:
	/** does nothing */
	void clear() override {}
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void getRefGraph( egp_SpatialGraph& graphA ) const override;
	void getSpecs( vlf_Specs& specsA ) const override;
	int32 evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const override;
	void initTiling( const eim_ByteImage& srcA, int32 x0A, int32 y0A, int32 xStepA, int32 yStepA, int32 xStepsA, int32 yStepsA ) override;

	const Img& tileMap() const { return tileMapE; }

	ebs_ObjectRef tileNetE;
	ebs_ObjectRef mergeNetE;
	ebs_ObjectRef vecMapE;
	ebs_ObjectRef refGraphRefE;
	ebs_ObjectRef specsRefE;
	int32 actIndexE = -1;
	float rejThrE = 0.0f;
	/** keep a tile map (streamed by the int8 tracer only) */
	bool optimizedTilingE = true;

protected:
	void assignTracer( const vin_TileMergeTracer& tA );
	/** the tile and merge networks in use (null when absent) */
	virtual const Net* tileNet( const char* signatureA ) const = 0;
	virtual const Net* mergeNet( const char* signatureA ) const = 0;
	/** the tile at (x, y) of the tile network's front size */
	virtual void sampleTile( const eim_ByteImage& imageA, int32 xA, int32 yA, const vin_ImageSize& sizeA, Img& tileA ) const = 0;
	/** the stream version and whether the optimized tiling flag is streamed */
	virtual int32 version() const = 0;
	std::string signature( const char* beforeA, const char* afterA ) const { return std::string( beforeA ) + classId().nameE + afterA; }
	/** the merge network's output vector turned into the way point's verdict */
	int32 verdict( const Img& rearA, vlf_WayPoint& wayPointA ) const;
	/** evaluation from four freshly computed tiles (int8 tracer without a tile map) */
	void mergeFreshTiles( const eim_ByteImage& imageA, const vlf_WayPoint& wayPointA, Img& rearA ) const;

	ets_Int2DVec originE;
	vin_ImageSize tileSizeE;
	Img tileMapE;
};

class vin_TileMergeScanTracer : public vin_TileMergeTracer< vin_Net, vin_Image >
{
public:
	vin_TileMergeScanTracer() = default;
	vin_TileMergeScanTracer( const vin_TileMergeScanTracer& tA ) : ert_RefCounter(), vin_TileMergeTracer() { operator=( tA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	virtual vin_TileMergeScanTracer& operator=( const vin_TileMergeScanTracer& tA );

protected:
	const vin_Net* tileNet( const char* signatureA ) const override;
	const vin_Net* mergeNet( const char* signatureA ) const override;
	void sampleTile( const eim_ByteImage& imageA, int32 xA, int32 yA, const vin_ImageSize& sizeA, vin_Image& tileA ) const override;
	int32 version() const override { return 100; }
};

class vin_TileMergeScanInt8Tracer : public vin_TileMergeTracer< vin_Int8Net, vin_Int8Image >
{
public:
	vin_TileMergeScanInt8Tracer() = default;
	vin_TileMergeScanInt8Tracer( const vin_TileMergeScanInt8Tracer& tA ) : ert_RefCounter(), vin_TileMergeTracer() { operator=( tA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void useSharedData( const ebs_Object& dataA ) override;
	void releaseSharedData( const ebs_Object& dataA ) override;
	virtual vin_TileMergeScanInt8Tracer& operator=( const vin_TileMergeScanInt8Tracer& tA );

protected:
	const vin_Int8Net* tileNet( const char* signatureA ) const override;
	const vin_Int8Net* mergeNet( const char* signatureA ) const override;
	void sampleTile( const eim_ByteImage& imageA, int32 xA, int32 yA, const vin_ImageSize& sizeA, vin_Int8Image& tileA ) const override;
	int32 version() const override { return 101; }

private:
	void resolve();
	/** the current networks, held so that released shared data never leaves them dangling */
	ebs_ObjectPtr tileE, mergeE;
};

extern template class vin_TileMergeTracer< vin_Net, vin_Image >;
extern template class vin_TileMergeTracer< vin_Int8Net, vin_Int8Image >;

#endif
