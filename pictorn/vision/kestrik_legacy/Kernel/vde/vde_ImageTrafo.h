#ifndef VDE_IMAGETRAFO_H
#define VDE_IMAGETRAFO_H

#include "ebs_Object.h"
#include "ets_Shapes.h"

class eim_Image;
class egp_SpatialGraph;

/** Turns an image and a graph on it into a new image and the graph in its coordinates. */
class vde_ImageTrafo : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;
	/** whether an image of the first class can become one of the second */
	virtual bool canProcess( const ebs_ClassId& inClassIdA, const ebs_ClassId& outClassIdA ) const;
	virtual void process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA ) const;
	virtual void process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph& outGraphA ) const;
};

/** Crops a region and shrinks it by an integer factor with box averages (grey or RGB). */
class vde_DownscaleImageTrafo : public vde_ImageTrafo
{
public:
	vde_DownscaleImageTrafo() : regionE( 0, 0, 0, 0 ), factorE( 1 ) {}
	vde_DownscaleImageTrafo( const ets_IntRect& regionA, int32 factorA ) : regionE( regionA ), factorE( factorA ) {}
	vde_DownscaleImageTrafo( const vde_DownscaleImageTrafo& trafoA ) : ert_RefCounter(), vde_ImageTrafo(), regionE( trafoA.regionE ), factorE( trafoA.factorE ) {}
	vde_DownscaleImageTrafo& operator=( const vde_DownscaleImageTrafo& trafoA ) { regionE = trafoA.regionE; factorE = trafoA.factorE; return *this; }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	bool canProcess( const ebs_ClassId& inClassIdA, const ebs_ClassId& outClassIdA ) const override;
	using vde_ImageTrafo::process;
	void process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA ) const override;
	void process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph& outGraphA ) const override;

	/** part of the input to use; zero area is the whole image */
	ets_IntRect regionE;
	int32 factorE;
};

#endif
