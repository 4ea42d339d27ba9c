#include "epi_VisualCueCnv.h"

#include "eim_Image.h"
#include "eim_Init.h"
#include "epi_CommonDCR.h"
#include "epi_Init.h"
#include "egp_SpatialGraph.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

const ebs_ClassId& epi_VisualCueCnv::classId() const { return epi_classIdArrG[ epi_VisualCueCnv_ID & 0xFFF ]; }

ebs_Object& epi_VisualCueCnv::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& epi_VisualCueCnv::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_VisualCueCnv& >( objectA ) );
	return *this;
}

void epi_VisualCueCnv::copy( const epi_VisualCueCnv& cnvA )
{
	if( &cnvA == this ) return;
	epi_Module::copy( cnvA );
	trafoRefE = cnvA.trafoRefE;
	outCueRefE = cnvA.outCueRefE;
}

void epi_VisualCueCnv::init() const
{
	const char* sigL = "void epi_VisualCueCnv::init() const";
	trafoE = evc_TrafoPtr( &static_cast< evc_Trafo& >( const_cast< ebs_ObjectRef& >( trafoRefE ).object( evc_cid( evc_Trafo_ID ) ) ) );
	const ebs_ClassId& imageCidL = trafoE->cueImageClassId();
	if( cueImageE.isNull() || cueImageE->classId() != imageCidL )
	{
		cueImageE.create( imageCidL );
		outCueE.release();
	}
	if( outCueE.isNull() )
	{
		const ebs_ClassId& collCidL = cueImageE->cueCollectionClassId();
		if( !collCidL.isDerivedFrom( evc_CueCollection_ID ) )
			throw ert_Error( "%s:cue image '%s' names '%s' as its collection, which is no cue collection", sigL, cueImageE->classId().nameE, collCidL.nameE );
		evc_CueCollection* collL = dynamic_cast< evc_CueCollection* >( ert_handOver( collCidL.create() ) );
		cueCollectionE = collL;
		ert_TmplPtr< evc_IdCue > idCueL( ert_handOver( new evc_IdCue ) );
		if( !outCueRefE.isEmpty() ) idCueL->cueCollectionRefE = *outCueRefE.ptr();
		else idCueL->cueCollectionRefE = *collL;
		outCueE = idCueL;
	}
	epi_CommonDCR& dcrL = commonDCR();
	if( !dcrL.contains( epi_MAIN_BYTE_IMAGE ) ) throw ert_Error( "%s:main byte image missing in data carrier", sigL );
	byteImageE = &dcrL.get( epi_MAIN_BYTE_IMAGE );
	if( !dcrL.contains( epi_MAIN_SPATIAL_GRAPH ) ) throw ert_Error( "%s:main spatial graph missing in data carrier", sigL );
	clusterE = dcrL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ).cluster2D( ebs_BitField( 0xFFFFFFFFu ) );
}

void epi_VisualCueCnv::inProcess() const
{
	init();
	const ebs_Object& imageL = *byteImageE;
	if( !imageL.isKindOf( eim_cid( eim_Image_ID ) ) )
		throw ert_Error( "void epi_VisualCueCnv::inProcess() const: the main byte image is a '%s'", imageL.classId().nameE );
	trafoE->transform( static_cast< const eim_Image& >( imageL ), *cueImageE );
	cueImageE->extractCues( clusterE, *cueCollectionE );
	outCueE->cueCollectionRefE->operator=( *cueCollectionE );
	epi_CommonDCR& dcrL = commonDCR();
	outCueE->idE = dcrL.imageID();
	dcrL.set( epi_MAIN_VISUAL_CUE, outCueE->classId() ) = *outCueE;
}

esm_OutStream& epi_VisualCueCnv::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 102 );
	if( outA.isText() ) outA.write( "trafo ref = " );
	trafoRefE.write( outA );
	if( outA.isText() ) outA.write( "\nout cue ref = " );
	outCueRefE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& epi_VisualCueCnv::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& epi_VisualCueCnv::read( esm_InStream& inA )";
	epi_Module::read( inA );
	int32 versionL = ebs_version( inA, classId(), 102 );
	bool textL = inA.isText();
	ebs_ObjectRef trafoL;
	if( textL ) inA.expect( "trafo ref =" );
	trafoL.read( inA );
	if( !trafoL.isEmpty() && !trafoL->isKindOf( evc_cid( evc_Trafo_ID ) ) )
		inA.error( "%s: trafo ref holds a '%s', not a cue transform", sigL, trafoL->classId().nameE );
	ebs_ObjectRef outCueL;
	bool outCueReadL = false;
	if( versionL >= 102 )
	{
		if( textL ) inA.expect( "out cue ref =" );
		outCueL.read( inA );
		outCueReadL = true;
	}
	else if( versionL == 101 )
	{
		if( textL ) inA.expect( "out cue name =" );
		if( textL ) inA.skipWhite();
		ebs_String nameL;
		nameL.read( inA );
		const ebs_ClassId& cidL = ebs_classId( nameL.cStr() );
		outCueL.hold( ebs_ObjectPtr( ert_handOver( cidL.create() ) ) );
		outCueReadL = true;
	}
	if( outCueReadL && !outCueL.isEmpty() && !outCueL->isKindOf( evc_cid( evc_Cue_ID ) ) )
		inA.error( "%s: out cue ref holds a '%s', not a cue", sigL, outCueL->classId().nameE );
	trafoRefE.hold( ebs_ObjectPtr( trafoL.ptr() ) );
	if( outCueReadL ) outCueRefE.hold( ebs_ObjectPtr( outCueL.ptr() ) );
	return inA;
}
