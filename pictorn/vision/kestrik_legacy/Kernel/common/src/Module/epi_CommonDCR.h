#ifndef EPI_COMMONDCR_H
#define EPI_COMMONDCR_H

#include "ebs_Collections.h"
#include "ebs_Framework.h"
#include "epi_Enums.h"
#include "ets_Shapes.h"

class egp_Graph;
class egp_SpatialGraph;
class eim_Image;
class eim_ImageInfo;
class eim_ImagePtr;

typedef ert_TmplPtr< ebs_ObjectSet > ebs_ObjectSetPtr;

/** The data carrier of the processing pipeline: a status word and a store of items under
 *  fixed ids. Assignment shares the store (shallow); copy() is deep. */
class epi_CommonDCR : public ebs_DataCarrier
{
public:
	/** bit 24 of the status: the items use the current numbering */
	static const uint32 NEW_NUMBERING = 0x01000000u;
	static const uint32 APPROVED = 0x80000000u;

	epi_CommonDCR();
	epi_CommonDCR( const epi_CommonDCR& carrierA );
	~epi_CommonDCR() override;
	epi_CommonDCR& operator=( const epi_CommonDCR& carrierA );

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** the deep copy: own store, every regular item copied */
	void copy( const ebs_Object& objectA ) override;
	/** a new empty store; the approved bit is cleared */
	void clear() override;
	ebs_DataCarrier& operator=( const ebs_DataCarrier& dataCarrierA ) override;

	// items
	bool contains( uint32 dcrIDA ) const;
	const ebs_Object& get( uint32 dcrIDA ) const;
	ebs_Object& get( uint32 dcrIDA );
	/** the item when it has exactly that class, else a new object of the class stored there */
	ebs_Object& set( uint32 dcrIDA, ebs_ClassId pidA );
	/** the reference of the id (inserted empty); storing through it shares the object */
	ebs_ObjectRef& set( uint32 dcrIdA );
	/** a copy of objA stored under the id */
	ebs_Object& set( uint32 dcrIDA, const ebs_Object& objA );
	void remove( uint32 dcrIdA );
	bool sharesStore( const epi_CommonDCR& carrierA ) const { return itemsE.ptr() == carrierA.itemsE.ptr(); }
	const ebs_ObjectSet& items() const { return *itemsE; }

	// typed access
	egp_SpatialGraph& spatialGraph( uint32 dcrIDA );
	const egp_SpatialGraph& spatialGraph( uint32 dcrIDA ) const;
	egp_Graph& graph( uint32 dcrIDA );
	eim_Image& image( uint32 dcrIDA );
	eim_ImageInfo& imageInfo( uint32 dcrIDA );
	const eim_ImageInfo& imageInfo( uint32 dcrIDA ) const;

	// values with fallbacks to the image information
	int32 trackID() const;
	int32 imageID() const;
	int32 imageNr() const;
	const ebs_String& imageTag() const;
	float confidence() const;
	double acquisitionTime() const;
	const ets_FloatRect& boundingBox() const;

	// writers store in the item and in the image information
	void imageID( int32 idA );
	void confidence( float confidenceA );
	void acquisitionTime( double timeA );
	void imageTag( const ebs_String& tagA );
	void approved( bool approvedA );
	using ebs_DataCarrier::approved;
	/** removes the results of a detection */
	void resetDetection();

private:
	/** the main image information, created when absent */
	eim_ImageInfo& mainInfo();
	const eim_ImageInfo* mainInfoPtr() const;
	void convertOldData( esm_InStream& inA );

	ebs_ObjectSetPtr itemsE;
};

/** stores the image (shared) as the main image and approves the carrier */
epi_CommonDCR& operator>>( const eim_ImagePtr& imagePtrA, epi_CommonDCR& commonDCRA );
/** stores a copy of the image as the main image and approves the carrier */
epi_CommonDCR& operator>>( const eim_Image& imageA, epi_CommonDCR& commonDCRA );

#endif
