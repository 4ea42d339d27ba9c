#ifndef VPF_FEATURE_H
#define VPF_FEATURE_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_Object.h"

class egp_SpatialGraph;
class vpf_Sample;

/** A patch classifier on grey values: one float activity per patch, evaluated on a
 *  summed-area table or on raw pixels with the patch's mean and inverse deviation. */
class vpf_Feature : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual int32 patchWidth() const = 0;
	virtual int32 patchHeight() const = 0;
	virtual bool hasGraph() const { return false; }
	virtual const egp_SpatialGraph& graph() const;
	virtual bool supportsRoll() const { return false; }
	/** on a summed-area table: iPatchA at the patch's top-left entry, rows iWidthA entries apart */
	virtual float activity( const uint32* iPatchA, int32 iWidthA, float invDevA ) const;
	/** the summed-area-table activity of countA windows side by side in one row (window iA at
	 *  iPatchA + iA): outA[ iA ] for each window whose activeA[ iA ] is set, the others left as
	 *  they are; the same values as activity() window by window */
	virtual void activities( const uint32* iPatchA, int32 iWidthA, const float* invDevA, const uint8* activeA, int32 countA, float* outA ) const;
	/** on raw pixels, rows imageWidthA bytes apart */
	virtual float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const = 0;
	/** on raw pixels, normalised by the patch's own mean and deviation */
	virtual float activity( const uint8* patchA, int32 strideA ) const;
	/** on a sample: its pixels with patch width as row stride and its own statistics */
	virtual float activity( const vpf_Sample& sampleA ) const;
	virtual void rotateRight90();
	virtual void rotateLeft90();
	virtual void mirrorX();
	virtual void mirrorY();
};

/** mean and inverse deviation of a w x h patch (0 for a constant patch) */
void vpf_patchStatistics( const uint8* patchA, int32 strideA, int32 widthA, int32 heightA, float& avgA, float& invDevA );

/** the (w + 1) x (h + 1) summed-area table of a byte patch, first row and column 0 */
void vpf_patchTable( const uint8* patchA, int32 strideA, int32 widthA, int32 heightA, uint32* tableA );

/** tanh( x / 2 ) as ( 1 - e^-x ) / ( 1 + e^-x ) for x > 0 and ( e^x - 1 ) / ( e^x + 1 ) otherwise */
double vpf_tanhHalf( double xA );

/** the class record of the vpf table */
const ebs_ClassId& vpf_classId( uint32 idA );

#endif
