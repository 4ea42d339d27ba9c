#include "eim_ImageInfo.h"

#include <cmath>
#include "eim_Init.h"
#include "ebs_Scalars.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

eim_ImageInfo::eim_ImageInfo()
	: idE( 0 ), sequenceNumberE( -1 ), sequenceCounterE( 0 ), imageNumberE( 0 ), principalMatrixE( 1, 0, 0, 0, 1, 0, 0, 0, 1 ),
	  confidenceE( 0.0 ), backgroundSuppressionE( false ), histogramEqualizationE( false )
{
}

const ebs_ClassId& eim_ImageInfo::classId() const { return eim_cid( eim_ImageInfo_ID ); }

ebs_Object& eim_ImageInfo::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& eim_ImageInfo::operator=( const ebs_Object& objectA ): cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const eim_ImageInfo& >( objectA ) );
}

eim_ImageInfo& eim_ImageInfo::operator=( const eim_ImageInfo& infoA )
{
	if( &infoA == this ) return *this;
	idE = infoA.idE;
	sequenceNumberE = infoA.sequenceNumberE;
	sequenceCounterE = infoA.sequenceCounterE;
	imageNumberE = infoA.imageNumberE;
	boundingBoxE = infoA.boundingBoxE;
	boundingPolygonE = infoA.boundingPolygonE;
	cameraParamE = infoA.cameraParamE;
	imageTagE = infoA.imageTagE;
	principalMatrixE = infoA.principalMatrixE;
	acquisitionTimeE = infoA.acquisitionTimeE;
	confidenceE = infoA.confidenceE;
	backgroundSuppressionE = infoA.backgroundSuppressionE;
	histogramEqualizationE = infoA.histogramEqualizationE;
	return *this;
}

bool eim_ImageInfo::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( classId() ) ) return false;
	const eim_ImageInfo& oL = static_cast< const eim_ImageInfo& >( objectA );
	double cL = confidenceE, dL = oL.confidenceE;
	return acquisitionTimeE.secondsE == oL.acquisitionTimeE.secondsE && idE == oL.idE && sequenceNumberE == oL.sequenceNumberE &&
	       sequenceCounterE == oL.sequenceCounterE && imageNumberE == oL.imageNumberE && boundingBoxE == oL.boundingBoxE &&
	       boundingPolygonE == static_cast< const ebs_Object& >( oL.boundingPolygonE ) && cameraParamE == oL.cameraParamE &&
	       imageTagE == oL.imageTagE && principalMatrixE == oL.principalMatrixE &&
	       std::fabs( cL - dL ) <= std::max( std::fabs( cL ), std::fabs( dL ) ) * double( 0.0001f ) &&
	       backgroundSuppressionE == oL.backgroundSuppressionE && histogramEqualizationE == oL.histogramEqualizationE;
}

void eim_ImageInfo::clear()
{
	imageTagE.clear();
	boundingPolygonE.size( 0 );
}

esm_OutStream& eim_ImageInfo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() )
	{
		outA.write( "version = " );
		ebs_Version( 200 ).write( outA );
		outA.write( "\nacquisition time = " );
		acquisitionTimeE.write( outA ); // the time's text form ends its line
		outA.write( "image tag =        " ).write( imageTagE.cStr() );
		outA.write( "\nid =               " ).write( idE );
		outA.write( "\nsequence number =  " ).write( sequenceNumberE );
		outA.write( "\nsequence counter = " ).write( sequenceCounterE );
		outA.write( "\nimage number =     " ).write( imageNumberE );
		outA.write( "\nbounding box:\nvecMin = " );
		boundingBoxE.vecMin.write( outA );
		outA.write( " vecMax = " );
		boundingBoxE.vecMax.write( outA );
		outA.write( " \nbounding polygon =\n" );
		boundingPolygonE.write( outA );
		outA.write( "\ncamera param:\n" );
		cameraParamE.write( outA );
		outA.write( "\nprincipal matrix:\n" );
		principalMatrixE.write( outA );
		outA.write( "\nconfidence =  " ).write( confidenceE );
		outA.write( "\nbackground suppression =  " ).write( backgroundSuppressionE );
		outA.write( "\nhistogram equalization =  " ).write( histogramEqualizationE ).write( "\n" );
		return outA;
	}
	ebs_Version( 200 ).write( outA );
	imageTagE.write( outA );
	acquisitionTimeE.write( outA );
	outA.write( idE ).write( sequenceNumberE ).write( sequenceCounterE ).write( imageNumberE );
	outA.write( boundingBoxE.vecMin.x ).write( boundingBoxE.vecMin.y ).write( boundingBoxE.vecMax.x ).write( boundingBoxE.vecMax.y );
	boundingPolygonE.write( outA );
	cameraParamE.write( outA );
	principalMatrixE.write( outA );
	outA.write( confidenceE ).write( uint8( backgroundSuppressionE ? 1 : 0 ) ).write( uint8( histogramEqualizationE ? 1 : 0 ) );
	return outA;
}

esm_InStream& eim_ImageInfo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_Version versionL;
	if( inA.isText() )
	{
		inA.expect( "version =" );
		versionL.read( inA );
		ebs_Version( 200 ).checkNewer( versionL, classId() );
		inA.expect( "acquisition time =" );
		acquisitionTimeE.read( inA );
		inA.expect( "image tag =" );
		inA.skipBlanks();
		ebs_String lineL;
		lineL.readLine( inA );
		while( lineL.length() > 0 && lineL.cStr()[ lineL.length() - 1 ] == '\r' ) lineL.erase( lineL.length() - 1, 1 );
		imageTagE = lineL;
		inA.expect( "id =" );
		inA.read( idE );
		inA.expect( "sequence number =" );
		inA.read( sequenceNumberE );
		inA.expect( "sequence counter =" );
		inA.read( sequenceCounterE );
		inA.expect( "image number =" );
		inA.read( imageNumberE );
		inA.expect( "bounding box:" );
		inA.expect( "vecMin =" );
		boundingBoxE.vecMin.read( inA );
		inA.expect( "vecMax =" );
		boundingBoxE.vecMax.read( inA );
		inA.expect( "bounding polygon =" );
		boundingPolygonE.read( inA );
		inA.expect( "camera param:" );
		cameraParamE.read( inA );
		inA.expect( "principal matrix:" );
		principalMatrixE.read( inA );
		inA.expect( "confidence =" );
		inA.read( confidenceE );
		inA.expect( "background suppression =" );
		inA.read( backgroundSuppressionE );
		inA.expect( "histogram equalization =" );
		inA.read( histogramEqualizationE );
		return inA;
	}
	versionL.read( inA );
	ebs_Version( 200 ).checkNewer( versionL, classId() );
	imageTagE.read( inA );
	acquisitionTimeE.read( inA );
	inA.read( idE ).read( sequenceNumberE ).read( sequenceCounterE ).read( imageNumberE );
	inA.read( boundingBoxE.vecMin.x ).read( boundingBoxE.vecMin.y ).read( boundingBoxE.vecMax.x ).read( boundingBoxE.vecMax.y );
	boundingPolygonE.read( inA );
	cameraParamE.read( inA );
	principalMatrixE.read( inA );
	uint8 bgL = 0, heL = 0;
	inA.read( confidenceE ).read( bgL ).read( heL );
	backgroundSuppressionE = bgL != 0;
	histogramEqualizationE = heL != 0;
	return inA;
}
