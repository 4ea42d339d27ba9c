#include "epi_CommonDCR.h"

#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "eim_ColorImages.h"
#include "eim_ImageInfo.h"
#include "eim_Init.h"
#include "eim_SegmLCByteImage.h"
#include "evc_CueArr.h"
#include "evc_Init.h"
#include "epi_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"

namespace
{
	const ebs_ClassId& epi_bcid( uint32 idA ) { return ebs_classId( idA ); }

	ebs_ObjectSet* epi_newStore() { return ert_handOver( new ebs_ObjectSet() ); }

	[[noreturn]] void epi_wrongPid( const char* signatureA, const ebs_Object& objectA )
	{
		throw ert_Error( "%s: inproper object pid '%s' does not match", signatureA, objectA.classId().nameE );
	}
}

epi_CommonDCR::epi_CommonDCR() : itemsE( epi_newStore() )
{
	statusE = NEW_NUMBERING;
}

epi_CommonDCR::epi_CommonDCR( const epi_CommonDCR& carrierA ) : ert_RefCounter(), ebs_DataCarrier( carrierA ), itemsE( carrierA.itemsE )
{
}

epi_CommonDCR::~epi_CommonDCR()
{
}

const ebs_ClassId& epi_CommonDCR::classId() const { return epi_classIdArrG[ epi_CommonDCR_ID & 0xFFF ]; }

epi_CommonDCR& epi_CommonDCR::operator=( const epi_CommonDCR& carrierA )
{
	statusE = carrierA.statusE;
	itemsE = carrierA.itemsE;
	return *this;
}

ebs_DataCarrier& epi_CommonDCR::operator=( const ebs_DataCarrier& dataCarrierA )
{
	if( !dataCarrierA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_DataCarrier& epi_CommonDCR::operator=( const ebs_DataCarrier& dataCarrierA )", dataCarrierA, classId() );
	return operator=( static_cast< const epi_CommonDCR& >( dataCarrierA ) );
}

ebs_Object& epi_CommonDCR::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& epi_CommonDCR::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( objectA );
	return *this;
}

void epi_CommonDCR::copy( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& epi_CommonDCR::copy( const ebs_Object& objectA ): cannot copy object '%s'", objectA.classId().nameE );
	const epi_CommonDCR& srcL = static_cast< const epi_CommonDCR& >( objectA );
	if( &srcL == this ) return;
	// keep the source's store alive while this carrier may drop its share of it
	ebs_ObjectSetPtr srcItemsL = srcL.itemsE;
	statusE = srcL.statusE;
	if( itemsE.ptr() == srcItemsL.ptr() ) itemsE = epi_newStore();
	const ebs_IntArr& idsL = srcItemsL->ids();
	for( int32 iL = 0; iL < idsL.size(); iL++ )
	{
		uint32 idL = uint32( idsL[ iL ] );
		if( epi_isTemporary( idL ) ) continue;
		const ebs_Object* itemL = srcItemsL->objectRef( int32( idL ) ).ptr();
		if( itemL == nullptr )
		{
			itemsE->set( int32( idL ) );
			continue;
		}
		set( idL, itemL->classId() ).copy( *itemL );
	}
}

void epi_CommonDCR::clear()
{
	itemsE = epi_newStore();
	statusE &= ~APPROVED;
}

void epi_CommonDCR::approved( bool approvedA )
{
	if( approvedA ) statusE |= APPROVED;
	else statusE &= ~APPROVED;
}

// ---------------------------------------------------------------- items

bool epi_CommonDCR::contains( uint32 dcrIDA ) const
{
	return itemsE->contains( int32( dcrIDA ) );
}

const ebs_Object& epi_CommonDCR::get( uint32 dcrIDA ) const
{
	return static_cast< const ebs_ObjectSet& >( *itemsE ).object( int32( dcrIDA ) );
}

ebs_Object& epi_CommonDCR::get( uint32 dcrIDA )
{
	return itemsE->object( int32( dcrIDA ) );
}

ebs_Object& epi_CommonDCR::set( uint32 dcrIDA, ebs_ClassId pidA )
{
	if( dcrIDA == epi_UNUSED ) throw ert_Error( "ebs_Object& epi_CommonDCR::set( uint32 dcrIDA, ebs_ClassId pidA ): attempt to set drc id epi_UNUSED" );
	ebs_ObjectRef& refL = itemsE->set( int32( dcrIDA ) );
	if( refL.ptr() != nullptr && refL.ptr()->classId().idE == pidA.idE ) return *refL.ptr();
	ebs_ObjectPtr newL;
	newL.create( pidA );
	refL.hold( newL );
	return *refL.ptr();
}

ebs_ObjectRef& epi_CommonDCR::set( uint32 dcrIdA )
{
	if( dcrIdA == epi_UNUSED ) throw ert_Error( "ebs_ObjectRef& epi_CommonDCR::set( uint32 dcrIdA ): attempt to set drc id epi_UNUSED" );
	return itemsE->set( int32( dcrIdA ) );
}

ebs_Object& epi_CommonDCR::set( uint32 dcrIDA, const ebs_Object& objA )
{
	ebs_Object& objL = set( dcrIDA, objA.classId() );
	if( &objL != &objA ) objL = objA;
	return objL;
}

void epi_CommonDCR::remove( uint32 dcrIdA )
{
	itemsE->remove( int32( dcrIdA ) );
}

egp_SpatialGraph& epi_CommonDCR::spatialGraph( uint32 dcrIDA )
{
	ebs_Object& oL = get( dcrIDA );
	if( !oL.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) ) epi_wrongPid( "egp_SpatialGraph& epi_CommonDCR::spatialGraph( uint32 dcrIDA )", oL );
	return static_cast< egp_SpatialGraph& >( oL );
}

const egp_SpatialGraph& epi_CommonDCR::spatialGraph( uint32 dcrIDA ) const
{
	const ebs_Object& oL = get( dcrIDA );
	if( !oL.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) ) epi_wrongPid( "const egp_SpatialGraph& epi_CommonDCR::spatialGraph( uint32 dcrIDA ) const", oL );
	return static_cast< const egp_SpatialGraph& >( oL );
}

egp_Graph& epi_CommonDCR::graph( uint32 dcrIDA )
{
	ebs_Object& oL = get( dcrIDA );
	if( !oL.isKindOf( egp_cid( egp_Graph_ID ) ) ) epi_wrongPid( "egp_Graph& epi_CommonDCR::graph( uint32 dcrIDA )", oL );
	return static_cast< egp_Graph& >( oL );
}

eim_Image& epi_CommonDCR::image( uint32 dcrIDA )
{
	ebs_Object& oL = get( dcrIDA );
	if( !oL.isKindOf( eim_cid( eim_Image_ID ) ) ) epi_wrongPid( "eim_Image& epi_CommonDCR::image( uint32 dcrIDA )", oL );
	return static_cast< eim_Image& >( oL );
}

eim_ImageInfo& epi_CommonDCR::imageInfo( uint32 dcrIDA )
{
	ebs_Object& oL = get( dcrIDA );
	if( !oL.isKindOf( eim_cid( eim_ImageInfo_ID ) ) ) epi_wrongPid( "eim_ImageInfo& epi_CommonDCR::imageInfo( uint32 dcrIDA )", oL );
	return static_cast< eim_ImageInfo& >( oL );
}

const eim_ImageInfo& epi_CommonDCR::imageInfo( uint32 dcrIDA ) const
{
	const ebs_Object& oL = get( dcrIDA );
	if( !oL.isKindOf( eim_cid( eim_ImageInfo_ID ) ) ) epi_wrongPid( "const eim_ImageInfo& epi_CommonDCR::imageInfo( uint32 dcrIDA ) const", oL );
	return static_cast< const eim_ImageInfo& >( oL );
}

// ---------------------------------------------------------------- values with fallbacks

const eim_ImageInfo* epi_CommonDCR::mainInfoPtr() const
{
	if( !contains( epi_MAIN_IMAGE_INFO ) ) return nullptr;
	const ebs_Object* oL = itemsE->objectRef( int32( epi_MAIN_IMAGE_INFO ) ).ptr();
	if( oL == nullptr || !oL->isKindOf( eim_cid( eim_ImageInfo_ID ) ) ) return nullptr;
	return static_cast< const eim_ImageInfo* >( oL );
}

eim_ImageInfo& epi_CommonDCR::mainInfo()
{
	const eim_ImageInfo* infoL = mainInfoPtr();
	if( infoL != nullptr ) return const_cast< eim_ImageInfo& >( *infoL );
	return static_cast< eim_ImageInfo& >( set( epi_MAIN_IMAGE_INFO, eim_cid( eim_ImageInfo_ID ) ) );
}

namespace
{
	/** the item's object when it is of the class, else null */
	template< class T > const T* epi_item( const ebs_ObjectSet& setA, uint32 idA, uint32 classIdA )
	{
		if( !setA.contains( int32( idA ) ) ) return nullptr;
		const ebs_Object* oL = setA.objectRef( int32( idA ) ).ptr();
		if( oL == nullptr || !oL->isKindOf( ebs_classId( classIdA ) ) ) return nullptr;
		return static_cast< const T* >( oL );
	}
}

int32 epi_CommonDCR::trackID() const
{
	const ebs_IntObj* oL = epi_item< ebs_IntObj >( *itemsE, epi_TRACK_ID, ebs_IntObj_ID );
	if( oL == nullptr ) throw ert_Error( "int32 epi_CommonDCR::trackID() const: no track id information found" );
	return oL->valueE;
}

int32 epi_CommonDCR::imageID() const
{
	const ebs_IntObj* oL = epi_item< ebs_IntObj >( *itemsE, epi_IMAGE_ID, ebs_IntObj_ID );
	if( oL != nullptr ) return oL->valueE;
	const eim_ImageInfo* infoL = mainInfoPtr();
	if( infoL == nullptr ) throw ert_Error( "int32 epi_CommonDCR::imageID() const: no image id information found" );
	return infoL->idE;
}

int32 epi_CommonDCR::imageNr() const
{
	const eim_ImageInfo* infoL = mainInfoPtr();
	if( infoL == nullptr ) throw ert_Error( "int32 epi_CommonDCR::imageNr() const: no image info available" );
	return infoL->imageNumberE;
}

const ebs_String& epi_CommonDCR::imageTag() const
{
	const ebs_StringObj* oL = epi_item< ebs_StringObj >( *itemsE, epi_IMAGE_TAG, ebs_StringObj_ID );
	if( oL != nullptr ) return oL->valueE;
	const eim_ImageInfo* infoL = mainInfoPtr();
	if( infoL == nullptr ) throw ert_Error( "const ebs_String& epi_CommonDCR::imageTag() const: no image tag information availabe" );
	return infoL->imageTagE;
}

float epi_CommonDCR::confidence() const
{
	const ebs_FloatObj* oL = epi_item< ebs_FloatObj >( *itemsE, epi_CONFIDENCE, ebs_FloatObj_ID );
	if( oL != nullptr ) return oL->valueE;
	const eim_ImageInfo* infoL = mainInfoPtr();
	if( infoL == nullptr ) throw ert_Error( "float epi_CommonDCR::confidence() const: no image info or confidence object available" );
	return float( infoL->confidenceE );
}

double epi_CommonDCR::acquisitionTime() const
{
	const ebs_DoubleObj* oL = epi_item< ebs_DoubleObj >( *itemsE, epi_ACQUISITION_TIME, ebs_DoubleObj_ID );
	if( oL != nullptr ) return oL->valueE;
	const eim_ImageInfo* infoL = mainInfoPtr();
	if( infoL == nullptr )
		throw ert_Error( "double epi_CommonDCR::acquisitionTime() const: no image info or acquisition time object available" );
	return infoL->acquisitionTimeE.secondsE;
}

const ets_FloatRect& epi_CommonDCR::boundingBox() const
{
	const ets_FloatRect* oL = epi_item< ets_FloatRect >( *itemsE, epi_TOOLKIT_BOUNDING_BOX, ets_FloatRect_ID );
	if( oL == nullptr ) throw ert_Error( "const ets_FloatRect& epi_CommonDCR::boundingBox() const: no bounding box available" );
	return *oL;
}

void epi_CommonDCR::imageID( int32 idA )
{
	mainInfo().idE = idA;
	static_cast< ebs_IntObj& >( set( epi_IMAGE_ID, epi_bcid( ebs_IntObj_ID ) ) ).valueE = idA;
	// a visual cue that carries an id is the image's cue: it takes the id too
	if( !contains( epi_MAIN_VISUAL_CUE ) ) return;
	ebs_Object* cueL = itemsE->objectRef( int32( epi_MAIN_VISUAL_CUE ) ).ptr();
	if( cueL != nullptr && cueL->classId().isDerivedFrom( evc_IdCue_ID ) ) static_cast< evc_IdCue* >( cueL )->idE = idA;
}

void epi_CommonDCR::confidence( float confidenceA )
{
	mainInfo().confidenceE = double( confidenceA );
	static_cast< ebs_FloatObj& >( set( epi_CONFIDENCE, epi_bcid( ebs_FloatObj_ID ) ) ).valueE = confidenceA;
}

void epi_CommonDCR::acquisitionTime( double timeA )
{
	static_cast< ebs_DoubleObj& >( set( epi_ACQUISITION_TIME, epi_bcid( ebs_DoubleObj_ID ) ) ).valueE = timeA;
	mainInfo().acquisitionTimeE.secondsE = timeA;
}

void epi_CommonDCR::imageTag( const ebs_String& tagA )
{
	const ebs_String tagL( tagA ); // the text may be one of the two stored tags
	mainInfo().imageTagE = tagL;
	static_cast< ebs_StringObj& >( set( epi_IMAGE_TAG, epi_bcid( ebs_StringObj_ID ) ) ).valueE = tagL;
}

void epi_CommonDCR::resetDetection()
{
	static const uint32 idsL[] = { epi_MAIN_SPATIAL_GRAPH, epi_TOOLKIT_GRAPH, epi_POSE_INFO, epi_CLASS_INFO, epi_PRE_CUE, epi_MAIN_VISUAL_CUE,
	                               epi_CLASS_TYPE, epi_CLASS_VALUE, epi_AGE, epi_LIGHT_INFO, epi_LM_ID, epi_ATTRIBUTES };
	for( uint32 idL : idsL ) remove( idL );
}

// ---------------------------------------------------------------- stream form

esm_OutStream& epi_CommonDCR::write( esm_OutStream& outA ) const
{
	ebs_DataCarrier::write( outA );
	ebs_ObjectSet regularL;
	regularL.share( *itemsE );
	const ebs_IntArr& idsL = itemsE->ids();
	for( int32 iL = 0; iL < idsL.size(); iL++ )
		if( epi_isTemporary( uint32( idsL[ iL ] ) ) ) regularL.remove( idsL[ iL ] );
	regularL.write( outA );
	return outA;
}

esm_InStream& epi_CommonDCR::read( esm_InStream& inA )
{
	ebs_DataCarrier::read( inA );
	ebs_ObjectSetPtr storeL( epi_newStore() );
	storeL->read( inA );
	itemsE = storeL;
	if( ( statusE & NEW_NUMBERING ) == 0 ) convertOldData( inA );
	return inA;
}

void epi_CommonDCR::convertOldData( esm_InStream& inA )
{
	if( !inA.isText() )
	{
		ebs_ObjectSetPtr newL( epi_newStore() );
		const ebs_IntArr& idsL = itemsE->ids();
		for( int32 iL = 0; iL < idsL.size(); iL++ )
		{
			epi_DCRID idL = epi_dcrId( epi_OldDCRID( uint32( idsL[ iL ] ) ) );
			newL->set( int32( idL ) ).hold( ebs_ObjectPtr( itemsE->objectRef( idsL[ iL ] ).ptr() ) );
		}
		itemsE = newL;
	}
	statusE |= NEW_NUMBERING;
	if( mainInfoPtr() != nullptr )
	{
		imageID( imageID() );
		imageTag( imageTag() );
	}
	if( contains( epi_MAIN_SPATIAL_GRAPH ) && itemsE->objectRef( int32( epi_MAIN_SPATIAL_GRAPH ) ).ptr() != nullptr )
	{
		const egp_SpatialGraph graphL( spatialGraph( epi_MAIN_SPATIAL_GRAPH ) );
		set( epi_TOOLKIT_GRAPH, graphL );
		set( epi_TOOLKIT_BOUNDING_BOX, graphL.boundingBox( 0xFFFFFFFFu ) );
	}
}

// ---------------------------------------------------------------- image input

epi_CommonDCR& operator>>( const eim_ImagePtr& imagePtrA, epi_CommonDCR& commonDCRA )
{
	eim_Image* imageL = imagePtrA.ptr();
	ebs_ObjectPtr segmL;
	if( imageL != nullptr && imageL->isKindOf( eim_cid( eim_RGBByteImage_ID ) ) )
	{
		segmL = ebs_ObjectPtr( ert_handOver( new eim_SegmLCByteImage( *imageL ) ) );
		imageL = static_cast< eim_Image* >( segmL.ptr() );
	}
	if( imageL != nullptr && imageL->isKindOf( eim_cid( eim_SegmLCByteImage_ID ) ) )
	{
		eim_SegmLCByteImage& lcL = static_cast< eim_SegmLCByteImage& >( *imageL );
		commonDCRA.set( epi_MAIN_BYTE_IMAGE ).hold( ebs_ObjectPtr( lcL.yImagePtrE.ptr() ) );
		commonDCRA.set( epi_MAIN_UV_IMAGE ).hold( ebs_ObjectPtr( lcL.uvImagePtrE.ptr() ) );
	}
	else if( imageL != nullptr && imageL->isKindOf( eim_cid( eim_ByteImage_ID ) ) )
	{
		commonDCRA.set( epi_MAIN_BYTE_IMAGE ).hold( ebs_ObjectPtr( imageL ) );
		commonDCRA.remove( epi_MAIN_UV_IMAGE );
	}
	else
	{
		throw ert_Error( "epi_CommonDCR& operator>>( const eim_ImagePtr& imagePtrA, epi_CommonDCR& commonDCRA ): cannot assign '%s' to data carrier",
		                 imageL == nullptr ? "NULL" : imageL->classId().nameE );
	}
	if( !commonDCRA.contains( epi_IMAGE_TAG ) ) commonDCRA.set( epi_IMAGE_TAG, ebs_classId( ebs_StringObj_ID ) );
	if( !commonDCRA.contains( epi_IMAGE_ID ) ) commonDCRA.set( epi_IMAGE_ID, ebs_classId( ebs_IntObj_ID ) );
	commonDCRA.approved( true );
	return commonDCRA;
}

epi_CommonDCR& operator>>( const eim_Image& imageA, epi_CommonDCR& commonDCRA )
{
	eim_ImagePtr copyL;
	if( imageA.isKindOf( eim_cid( eim_RGBByteImage_ID ) ) ) copyL = ert_handOver( new eim_SegmLCByteImage( imageA ) );
	else if( imageA.isKindOf( eim_cid( eim_ByteImage_ID ) ) || imageA.isKindOf( eim_cid( eim_SegmLCByteImage_ID ) ) )
	{
		copyL.create( imageA.classId() );
		*copyL = imageA;
	}
	else
		throw ert_Error( "epi_CommonDCR& operator>>( const eim_Image& imageA, epi_CommonDCR& commonDCRA ): unhandled image type '%s'", imageA.classId().nameE );
	return copyL >> commonDCRA;
}
