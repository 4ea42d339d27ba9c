#ifndef VDE_DETECTOR_H
#define VDE_DETECTOR_H

#include "ebs_ObjectRef.h"
#include "epi_Module.h"
#include "ets_Shapes.h"
#include "vde_DetInfo.h"

#include <functional>
#include <vector>

class eim_Image;
class eim_ByteImage;
class egp_SpatialGraph;

/** The interface of every detector: it finds objects in an image and lays its reference
 *  graph on each detection. process() on a general image and on a byte image call each
 *  other, as do setRange() and adjustRange(): a detector overrides one of each pair. */
class vde_Detector : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;

	virtual int32 patchWidth() const = 0;
	virtual int32 patchHeight() const = 0;
	virtual const egp_SpatialGraph& refGraph() const;
	virtual const egp_SpatialGraph& refGraph( int32 indexA ) const;
	virtual void createHeatMap( const eim_Image& inImageA, eim_Image& outImageA ) const;
	virtual int32 process( const eim_Image& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const;
	virtual int32 process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const;
	virtual int32 process( const eim_ByteImage& imageA, vde_DetInfoArr& infoArrA ) const;
	/** range of object sizes as the reference distance in pixels */
	virtual void setRange( float minDistA, float maxDistA );
	virtual int32 adjustRange( float minDistA, float maxDistA );
	/** searched roll angles [minRollA, minRollA + widthA] in degrees */
	virtual int32 adjustRollRange( float minRollA, float widthA );
	virtual int32 adjustPanRange( float minPanA, float widthA );
	virtual int32 adjustTiltRange( float minTiltA, float widthA );
	virtual int32 adjustSensitivity( float sensitivityA );
	virtual int32 adjustMaxObjects( float maxObjectsA );
	/** an auxiliary object kept in a list of the detector */
	virtual int32 addItem( const ebs_Object& objectA );
	virtual int32 clearItems();
	virtual const ebs_ClassId& graphClassId() const;
	virtual bool createGraph( const vde_DetInfo& infoA, egp_SpatialGraph& graphA ) const;
	virtual bool createGraph( const vde_DetInfo& infoA, const eim_Image& imageA, egp_SpatialGraph& graphA, float* confA ) const;
	virtual void attachSharedData( ebs_Object* dataA );
	virtual void auxiliaryHook( void* argA );

	// other names of the same settings
	void setScaleRange( float minDistA, float maxDistA ) { adjustRange( minDistA, maxDistA ); }
	int32 setRollRange( float minRollA, float widthA ) { return adjustRollRange( minRollA, widthA ); }
	int32 addExcludedRect( const ebs_Object& rectA ) { return addItem( rectA ); }
};

/** Runs a detector as a processing module: one carrier per detection, strongest first. */
class vde_DetectorModule : public epi_Module
{
public:
	vde_DetectorModule();
	vde_DetectorModule( const vde_DetectorModule& moduleA );
	using epi_Module::copy;
	using epi_Module::execute;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void loadFileRefs() override;
	void freeWorkMemory() override;

	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	/** forgets the previous frame's results first, so a carrier that is not processed yields none */
	const epi_Module& in( const epi_CommonDCR& commonDCRA ) const override;
	void inProcess() const override;
	void outProcess() const override;

	/** the attached detector (an error when none or not a detector) */
	vde_Detector& detector() const;

	ebs_ObjectRef detectorE;
	ebs_ObjectRef sharedDataE;
	ets_IntRect scanRegionE;
	bool passColorImageE;
	bool allowRollChangeE;
	bool allowPanChangeE;
	bool allowTiltChangeE;
	bool allowSensitivityChangeE;
	bool allowMaxObjectsChangeE;

	// working data of the current frame
	mutable vde_DetInfoArr detectionsE;
	mutable ebs_IntArr orderE;
	mutable int32 nextE;
	mutable epi_CommonDCR savedE;

private:
	void attachShared();
};

/** the frame image of a carrier: grey, or colour when asked for and a chroma plane is there */
ebs_ObjectPtr vde_frameImage( const epi_CommonDCR& carrierA, bool colorA );
/** a carrier with its own store holding the items of carrierA (shared) */
void vde_shareItems( const epi_CommonDCR& fromA, epi_CommonDCR& toA );
/** stores a new item under idA; a carrier sharing items with another one must not assign
 *  into the held object, which is the other carrier's item too */
void vde_putItem( epi_CommonDCR& carrierA, uint32 idA, const ebs_Object& objectA );

/** Marks an object as running the base form of a pair of forms that call each other (on
 *  this thread); entering it again for the same object means its class overrides neither
 *  form, which is refused instead of recursing without end. */
class vde_PairGuard
{
public:
	vde_PairGuard( std::vector< const void* >& activeA, const void* objectA, const char* signatureA, const char* classNameA );
	~vde_PairGuard() { activeE.pop_back(); }

private:
	std::vector< const void* >& activeE;
};

/** The merged detection of raw hits indexArrA[ offsetA .. offsetA + sizeA ): the strongest hit
 *  is the reference; the hits within the roll, log-scale and centre limits (the centre limit in
 *  patch widths of the hit's own scale) are averaged weighted by their confidence (roll as the
 *  reference's plus the mean difference, scale geometric), confidences and hit counts summed,
 *  the channel the most frequent one. sigA leads the range error. */
vde_DetInfo vde_weightedAverage( const vde_DetInfoArr& rawA, const ebs_IntArr& indexArrA, int32 offsetA, int32 sizeA, int32 patchWidthA,
                                 int32 patchHeightA, float rollDevA, float logScaleDevA, float centerDevA, const char* sigA );
/** merges each overlap group of rawA (overlapThrA, patch size) with at least minGroupSizeA hits
 *  through mergeA( order, offset, size ), in group order */
void vde_mergeGroups( const vde_DetInfoArr& rawA, float overlapThrA, int32 patchWidthA, int32 patchHeightA, int32 minGroupSizeA,
                      const std::function< void( const ebs_IntArr&, int32, int32 ) >& mergeA );
/** a sensitivity setting as an integer: rounded, NaN as 0, within +-1e6 */
int32 vde_roundedSensitivity( float sensitivityA );
/** tanh( 0.00005 x confA ), the output confidence of the cascade detectors */
float vde_squashConfidence( float confA );
/** graphA := refA turned about the patch centre by the detection's pose (principal matrix set
 *  to it), scaled by its scale and moved to its top-left corner */
void vde_placeGraph( const egp_SpatialGraph& refA, const vde_DetInfo& infoA, int32 patchWidthA, int32 patchHeightA, egp_SpatialGraph& graphA );

/** the roll range of a "set roll" command: [-r, r], or the single angle -r for r < 0 */
inline void vde_rollArgs( float rA, float& minA, float& widthA )
{
	minA = -rA;
	widthA = rA + ( rA < 0.0f ? -rA : rA );
}
/** the region of a "set region" command; an error (led by sigA) when it is inside out */
ets_IntRect vde_regionArg( const void* argPtrA, const char* sigA );
/** the module flags, one labelled line (values from columnA on) or byte each */
void vde_writeFlags( esm_OutStream& outA, const char* const* labelsA, const bool* const* flagsA, int32 countA, int32 columnA );
void vde_readFlags( esm_InStream& inA, const char* const* labelsA, bool* const* flagsA, int32 countA );

#endif
