#ifndef VOP_EIGENSHAPEMAP_H
#define VOP_EIGENSHAPEMAP_H

#include "vpf_EigenShapeMap.h"

/** The operator library's shape map: the detection library's eigen-shape regularisation (same
 *  fields, labels and version) under the operator library's class. */
class vop_EigenShapeMap : public vpf_EigenShapeMap
{
public:
	vop_EigenShapeMap() = default;
	vop_EigenShapeMap( const vop_EigenShapeMap& mA ) : ert_RefCounter(), vpf_EigenShapeMap( mA ) {}
	vop_EigenShapeMap& operator=( const vop_EigenShapeMap& mA ) { assign( mA ); return *this; }
	using vpf_EigenShapeMap::map;
	/** accepts a vop_EigenShapeMap or a class derived from it */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
};

#endif
