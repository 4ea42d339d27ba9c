#include "evc_CueImage.h"

#include <cmath>
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ege_Init.h"

namespace
{
	/** the collection must hold a cue for each of the cluster's points */
	void checkCount( const ege_Cluster2D& clusterA, const evc_CueCollection& cueCollectionA, const char* signatureA )
	{
		if( cueCollectionA.size() < clusterA.size() )
			throw ert_Error( "%s:\n%i cues for %i points", signatureA, cueCollectionA.size(), clusterA.size() );
	}
}

// ---------------------------------------------------------------- cue image

const ebs_ClassId& evc_CueImage::classId() const { return evc_cid( evc_CueImage_ID ); }

bool evc_CueImage::acceptsCue( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( evc_Cue_ID ); }

const ebs_ClassId& evc_CueImage::cueCollectionClassId() const { return evc_cid( evc_CueArr_ID ); }

evc_CueCollection& evc_CueImage::extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const
{
	if( !outCueCollectionA.isKindOf( evc_cid( evc_CueArr_ID ) ) )
		throw ert_Error( "virtual evc_CueCollection& extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const: cannot store extracted cues into '%s'",
		                 outCueCollectionA.classId().nameE );
	evc_CueArr& arrL = static_cast< evc_CueArr& >( outCueCollectionA );
	int32 nL = clusterA.size();
	arrL.size( nL );
	if( nL < 1 ) return outCueCollectionA;
	const evc_Cue& firstL = cue( clusterA[ 0 ].x, clusterA[ 0 ].y );
	const ebs_ClassId& cidL = firstL.classId();
	for( int32 iL = 0; iL < nL; iL++ ) arrL.arrE[ iL ].hold( ebs_ObjectPtr( ert_handOver( cidL.create() ) ) );
	arrL.arrE[ 0 ]->operator=( firstL );
	for( int32 iL = 1; iL < nL; iL++ ) arrL.arrE[ iL ]->operator=( cue( clusterA[ iL ].x, clusterA[ iL ].y ) );
	return outCueCollectionA;
}

float evc_CueImage::sim( float xA, float yA, const evc_Cue& cueA ) const { return cue( xA, yA ).sim( cueA ); }

float evc_CueImage::sim( const evc_Cue& cueA, float xA, float yA ) const { return cueA.sim( cue( xA, yA ) ); }

float evc_CueImage::disp( float xA, float yA, const evc_Cue& cueA, ets_Float2DVec& vecA ) const
{
	return cue( xA, yA ).disp( cueA, vecA );
}

float evc_CueImage::disp( const evc_Cue& cueA, float xA, float yA, ets_Float2DVec& vecA ) const
{
	return cueA.disp( cue( xA, yA ), vecA );
}

ebs_FloatArr& evc_CueImage::simArr( const ege_Cluster2D& clusterA, const evc_CueCollection& cueCollectionA, ebs_FloatArr& simArrA ) const
{
	checkCount( clusterA, cueCollectionA, "ebs_FloatArr& evc_CueImage::simArr( const ege_Cluster2D& clusterA, const evc_CueCollection& cueCollectionA, ebs_FloatArr& simArrA ) const" );
	simArrA.size( clusterA.size() );
	for( int32 iL = 0; iL < clusterA.size(); iL++ ) simArrA[ iL ] = sim( clusterA[ iL ].x, clusterA[ iL ].y, cueCollectionA.cue( iL ) );
	return simArrA;
}

ebs_FloatArr& evc_CueImage::simArr( const evc_CueCollection& cueCollectionA, const ege_Cluster2D& clusterA, ebs_FloatArr& simArrA ) const
{
	checkCount( clusterA, cueCollectionA, "ebs_FloatArr& evc_CueImage::simArr( const evc_CueCollection& cueCollectionA, const ege_Cluster2D& clusterA, ebs_FloatArr& simArrA ) const" );
	simArrA.size( clusterA.size() );
	for( int32 iL = 0; iL < clusterA.size(); iL++ ) simArrA[ iL ] = sim( cueCollectionA.cue( iL ), clusterA[ iL ].x, clusterA[ iL ].y );
	return simArrA;
}

ets_Float2DVecArr& evc_CueImage::dispArr( const ege_Cluster2D& clusterA, const evc_CueCollection& cueCollectionA,
                                          ebs_FloatArr& simArrA, ets_Float2DVecArr& vecArrA ) const
{
	checkCount( clusterA, cueCollectionA, "ets_Float2DVecArr& evc_CueImage::dispArr( const ege_Cluster2D& clusterA, const evc_CueCollection& cueCollectionA, ebs_FloatArr& simArrA, ets_Float2DVecArr& vecArrA ) const" );
	simArrA.size( clusterA.size() );
	vecArrA.size( clusterA.size() );
	for( int32 iL = 0; iL < clusterA.size(); iL++ )
		simArrA[ iL ] = disp( clusterA[ iL ].x, clusterA[ iL ].y, cueCollectionA.cue( iL ), vecArrA[ iL ] );
	return vecArrA;
}

ets_Float2DVecArr& evc_CueImage::dispArr( const evc_CueCollection& cueCollectionA, const ege_Cluster2D& clusterA,
                                          ebs_FloatArr& simArrA, ets_Float2DVecArr& vecArrA ) const
{
	checkCount( clusterA, cueCollectionA, "ets_Float2DVecArr& evc_CueImage::dispArr( const evc_CueCollection& cueCollectionA, const ege_Cluster2D& clusterA, ebs_FloatArr& simArrA, ets_Float2DVecArr& vecArrA ) const" );
	simArrA.size( clusterA.size() );
	vecArrA.size( clusterA.size() );
	for( int32 iL = 0; iL < clusterA.size(); iL++ )
		simArrA[ iL ] = disp( cueCollectionA.cue( iL ), clusterA[ iL ].x, clusterA[ iL ].y, vecArrA[ iL ] );
	return vecArrA;
}

evc_CueImagePtr& evc_CueImagePtr::create( const ebs_ClassId& classIdA )
{
	if( !classIdA.isDerivedFrom( evc_CueImage_ID ) )
		throw ert_Error( "evc_CueImagePtr& evc_CueImagePtr::create( const ebs_ClassId& classIdA ): classIdA '%s' is not a cue image",
		                 classIdA.nameE == nullptr ? "" : classIdA.nameE );
	assign( dynamic_cast< evc_CueImage* >( ert_handOver( classIdA.create() ) ) );
	return *this;
}

const ebs_ClassId& evc_Integrator::classId() const { return evc_cid( evc_Integrator_ID ); }

const ebs_ClassId& evc_GraphTrainParam::classId() const { return evc_cid( evc_GraphTrainParam_ID ); }

// ---------------------------------------------------------------- cue graph

const ebs_ClassId& evc_CueGraph::classId() const { return evc_cid( evc_CueGraph_ID ); }

evc_CueGraph& evc_CueGraph::operator=( const evc_CueGraph& graphA )
{
	if( &graphA == this ) return *this;
	spatialTagE = graphA.spatialTagE;
	clusterRefE = graphA.clusterRefE;
	cueCollectionRefE = graphA.cueCollectionRefE;
	integratorRefE = graphA.integratorRefE;
	idArrE = graphA.idArrE;
	groupBFArrE = graphA.groupBFArrE;
	connectionArrE = graphA.connectionArrE;
	cueImageWidthE = graphA.cueImageWidthE;
	cueImageHeightE = graphA.cueImageHeightE;
	return *this;
}

ebs_Object& evc_CueGraph::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( evc_cid( evc_CueGraph_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& evc_CueGraph::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const evc_CueGraph& >( objectA ) );
}

bool evc_CueGraph::operator==( const ebs_Object& objectA ) const
{
	if( objectA.classId() != classId() ) return false;
	const evc_CueGraph& oL = static_cast< const evc_CueGraph& >( objectA );
	return clusterRefE == oL.clusterRefE && cueCollectionRefE == oL.cueCollectionRefE && idArrE.isEqual( oL.idArrE )
	       && groupBFArrE.isEqual( oL.groupBFArrE ) && connectionArrE.isEqual( oL.connectionArrE );
}

void evc_CueGraph::clear()
{
	clusterRefE.release();
	cueCollectionRefE.release();
	idArrE.size( 0 );
	groupBFArrE.size( 0 );
	connectionArrE.size( 0 );
}

evc_TrafoPtr evc_CueGraph::createTrafo( int32 ) const { return cueCollection().createTrafo( 0 ); }

const ege_Cluster2D& evc_CueGraph::cluster() const
{
	return static_cast< const ege_Cluster2D& >( clusterRefE.object( ege_cid( ege_Cluster2D_ID ) ) );
}

const evc_CueCollection& evc_CueGraph::cueCollection() const
{
	return static_cast< const evc_CueCollection& >( cueCollectionRefE.object( evc_cid( evc_CueCollection_ID ) ) );
}

const evc_Integrator* evc_CueGraph::integrator() const
{
	if( integratorRefE.isEmpty() ) return nullptr;
	return &static_cast< const evc_Integrator& >( integratorRefE.object( evc_cid( evc_Integrator_ID ) ) );
}

esm_OutStream& evc_CueGraph::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 102 );
	if( outA.isText() )
	{
		outA.write( "spatial tag = " );
		spatialTagE.write( outA );
		outA.write( "\ncluster ref = " );
		clusterRefE.write( outA );
		outA.write( "\ncue collection ref = " );
		cueCollectionRefE.write( outA );
		outA.write( "\nintegrator ref = " );
		integratorRefE.write( outA );
		outA.write( "\nid arr = " );
		idArrE.write( outA );
		outA.write( "\ngroup bit field arr =  " );
		groupBFArrE.write( outA );
		outA.write( "\nconnection arr = " );
		connectionArrE.write( outA );
		outA.write( "\ncue image width = " );
		outA.write( cueImageWidthE );
		outA.write( "\ncue image height = " );
		outA.write( cueImageHeightE );
		outA.write( "\n" );
		return outA;
	}
	spatialTagE.write( outA );
	clusterRefE.write( outA );
	cueCollectionRefE.write( outA );
	integratorRefE.write( outA );
	idArrE.write( outA );
	groupBFArrE.write( outA );
	connectionArrE.write( outA );
	outA.write( cueImageWidthE );
	outA.write( cueImageHeightE );
	return outA;
}

esm_InStream& evc_CueGraph::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& evc_CueGraph::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 102 );
	bool textL = inA.isText();
	evc_CueGraph gL;
	if( versionL >= 101 )
	{
		if( textL ) inA.expect( "spatial tag =" );
		gL.spatialTagE.read( inA );
	}
	if( textL ) inA.expect( "cluster ref =" );
	gL.clusterRefE.read( inA );
	if( textL ) inA.expect( "cue collection ref =" );
	gL.cueCollectionRefE.read( inA );
	if( versionL >= 102 )
	{
		if( textL ) inA.expect( "integrator ref =" );
		gL.integratorRefE.read( inA );
	}
	if( textL ) inA.expect( "id arr =" );
	gL.idArrE.read( inA );
	if( textL ) inA.expect( "group bit field arr =" );
	gL.groupBFArrE.read( inA );
	if( textL ) inA.expect( "connection arr =" );
	gL.connectionArrE.read( inA );
	if( textL ) inA.expect( "cue image width =" );
	inA.read( gL.cueImageWidthE );
	if( textL ) inA.expect( "cue image height =" );
	inA.read( gL.cueImageHeightE );
	// the references must hold what their names say
	if( !gL.clusterRefE.isEmpty() && !gL.clusterRefE->isKindOf( ege_cid( ege_Cluster2D_ID ) ) )
		inA.error( "%s: cluster ref holds a '%s'", sigL, gL.clusterRefE->classId().nameE );
	if( !gL.cueCollectionRefE.isEmpty() && !gL.cueCollectionRefE->isKindOf( evc_cid( evc_CueCollection_ID ) ) )
		inA.error( "%s: cue collection ref holds a '%s'", sigL, gL.cueCollectionRefE->classId().nameE );
	if( !gL.integratorRefE.isEmpty() && !gL.integratorRefE->isKindOf( evc_cid( evc_Integrator_ID ) ) )
		inA.error( "%s: integrator ref holds a '%s'", sigL, gL.integratorRefE->classId().nameE );
	spatialTagE = gL.spatialTagE;
	clusterRefE.hold( ebs_ObjectPtr( gL.clusterRefE.ptr() ) );
	cueCollectionRefE.hold( ebs_ObjectPtr( gL.cueCollectionRefE.ptr() ) );
	integratorRefE.hold( ebs_ObjectPtr( gL.integratorRefE.ptr() ) );
	idArrE = gL.idArrE;
	groupBFArrE = gL.groupBFArrE;
	connectionArrE = gL.connectionArrE;
	cueImageWidthE = gL.cueImageWidthE;
	cueImageHeightE = gL.cueImageHeightE;
	return inA;
}

// ---------------------------------------------------------------- graph-image relator

const ebs_ClassId& evc_GraphImageRelator::classId() const { return evc_cid( evc_GraphImageRelator_ID ); }

ebs_Object& evc_GraphImageRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( evc_cid( evc_GraphImageRelator_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& evc_GraphImageRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const evc_GraphImageRelator& >( objectA ) );
}

esm_OutStream& evc_GraphImageRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, evc_cid( evc_GraphImageRelator_ID ), 100 );
	return outA;
}

esm_InStream& evc_GraphImageRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, evc_cid( evc_GraphImageRelator_ID ), 100 );
	return inA;
}

float evc_GraphImageRelator::sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA ) const
{
	imageA.simArr( graphA.cueCollection(), posArrA, simArrE );
	const evc_Integrator* integratorL = graphA.integrator();
	if( integratorL != nullptr ) return integratorL->integrate( simArrE );
	return simArrE.mean();
}

float evc_GraphImageRelator::sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA,
                                  ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const
{
	const evc_CueCollection& cuesL = graphA.cueCollection();
	checkCount( posArrA, cuesL, "float evc_GraphImageRelator::sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA, ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const" );
	int32 nL = posArrA.size();
	dispArrA.size( nL );
	simArrA.size( nL );
	if( nL == 0 ) return 0.0f;
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		simArrA[ iL ] = cuesL.cue( iL ).disp( imageA.cue( posArrA[ iL ].x, posArrA[ iL ].y ), dispArrA[ iL ] );
		sumL += simArrA[ iL ];
	}
	return sumL / float( nL );
}

void evc_GraphImageRelator::assign( const evc_CueGraphPtr& cueGraphPtrA ) const { graphE = cueGraphPtrA; }

void evc_GraphImageRelator::assign( const evc_CueImagePtr& cueImagePtrA ) const { imageE = cueImagePtrA; }

const evc_CueGraph& evc_GraphImageRelator::graph() const
{
	if( graphE.isNull() ) throw ert_Error( "const evc_CueGraph& evc_GraphImageRelator::graph() const: no cue graph assigned" );
	return *graphE;
}

const evc_CueImage& evc_GraphImageRelator::image() const
{
	if( imageE.isNull() ) throw ert_Error( "const evc_CueImage& evc_GraphImageRelator::image() const: no cue image assigned" );
	return *imageE;
}

float evc_GraphImageRelator::sim( const ege_Cluster2D& posArrA ) const { return sim( graph(), posArrA, image() ); }

float evc_GraphImageRelator::sim( const ege_Cluster2D& posArrA, ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const
{
	return sim( graph(), posArrA, image(), dispArrA, simArrA );
}

float evc_GraphImageRelator::sim() const { return sim( graph().cluster() ); }

float evc_GraphImageRelator::nodeSim( int32 nodeA, const ets_Float2DVec& posA ) const
{
	return graph().cueCollection().cue( nodeA ).sim( image().cue( posA.x, posA.y ) );
}

float evc_GraphImageRelator::nodeSim( int32 nodeA, const ets_Float2DVec& posA, ets_Float2DVec& dispA ) const
{
	return graph().cueCollection().cue( nodeA ).disp( image().cue( posA.x, posA.y ), dispA );
}

// ---------------------------------------------------------------- scanning relator

const ebs_ClassId& evc_ScanDispGraphImageRelator::classId() const { return evc_cid( evc_ScanDispGraphImageRelator_ID ); }

evc_ScanDispGraphImageRelator& evc_ScanDispGraphImageRelator::operator=( const evc_ScanDispGraphImageRelator& relA )
{
	scanWidthE = relA.scanWidthE;
	scanStepE = relA.scanStepE;
	useCacheE = relA.useCacheE;
	return *this;
}

ebs_Object& evc_ScanDispGraphImageRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( evc_cid( evc_ScanDispGraphImageRelator_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& evc_ScanDispGraphImageRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const evc_ScanDispGraphImageRelator& >( objectA ) );
}

esm_OutStream& evc_ScanDispGraphImageRelator::write( esm_OutStream& outA ) const
{
	evc_GraphImageRelator::write( outA );
	ebs_writeVersion( outA, classId(), 101 );
	if( outA.isText() )
	{
		outA.write( "scan width = " );
		outA.write( scanWidthE );
		outA.write( "\nscan step =  " );
		outA.write( scanStepE );
		outA.write( "\nuse cache = " );
		outA.write( useCacheE );
		outA.write( "\n" );
		return outA;
	}
	outA.write( scanWidthE );
	outA.write( scanStepE );
	outA.write( useCacheE );
	return outA;
}

esm_InStream& evc_ScanDispGraphImageRelator::read( esm_InStream& inA )
{
	evc_GraphImageRelator::read( inA );
	int32 versionL = ebs_version( inA, classId(), 101 );
	bool textL = inA.isText();
	float widthL = 0.0f;
	float stepL = 0.0f;
	bool cacheL = false;
	if( textL ) inA.expect( "scan width =" );
	inA.read( widthL );
	if( textL ) inA.expect( "scan step =" );
	inA.read( stepL );
	if( versionL >= 101 )
	{
		if( textL ) inA.expect( "use cache =" );
		inA.read( cacheL );
	}
	// a search square needs a positive step, or the search would never advance
	if( !( widthL <= 0.0f ) && !( stepL > 0.0f ) )
		inA.error( "esm_InStream& evc_ScanDispGraphImageRelator::read( esm_InStream& inA ): scan step %g must be positive with scan width %g",
		           double( stepL ), double( widthL ) );
	scanWidthE = widthL;
	scanStepE = stepL;
	useCacheE = cacheL;
	return inA;
}

void evc_ScanDispGraphImageRelator::checkScan( const char* signatureA ) const
{
	if( !( scanWidthE <= 0.0f ) && !( scanStepE > 0.0f ) )
		throw ert_Error( "%s:\nscan step %g must be positive with scan width %g", signatureA, double( scanStepE ), double( scanWidthE ) );
}

float evc_ScanDispGraphImageRelator::nodeSearch( const evc_Cue& cueA, const ets_Float2DVec& posA, const evc_CueImage& imageA, ets_Float2DVec& dispA ) const
{
	checkScan( "float evc_ScanDispGraphImageRelator::nodeSearch( const evc_Cue& cueA, const ets_Float2DVec& posA, const evc_CueImage& imageA, ets_Float2DVec& dispA ) const" );
	float bestL = cueA.sim( imageA.cue( posA.x, posA.y ) );
	ets_Float2DVec bestPosL = posA;
	if( scanWidthE > 0.0f )
	{
		double halfL = double( scanWidthE ) / 2.0;
		double stepL = double( scanStepE );
		for( double yL = double( posA.y ) - halfL; yL < double( posA.y ) + halfL; yL += stepL )
		{
			for( double xL = double( posA.x ) - halfL; xL < double( posA.x ) + halfL; xL += stepL )
			{
				float sL = cueA.sim( imageA.cue( float( xL ), float( yL ) ) );
				if( sL > bestL )
				{
					bestL = sL;
					bestPosL = ets_Float2DVec( float( xL ), float( yL ) );
				}
			}
		}
	}
	dispA = bestPosL - posA;
	return bestL;
}

float evc_ScanDispGraphImageRelator::sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA,
                                          ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const
{
	const evc_CueCollection& cuesL = graphA.cueCollection();
	checkCount( posArrA, cuesL, "float evc_ScanDispGraphImageRelator::sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA, ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const" );
	int32 nL = posArrA.size();
	dispArrA.size( nL );
	simArrA.size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) simArrA[ iL ] = nodeSearch( cuesL.cue( iL ), posArrA[ iL ], imageA, dispArrA[ iL ] );
	return simArrA.mean();
}

void evc_ScanDispGraphImageRelator::assign( const evc_CueGraphPtr& cueGraphPtrA ) const
{
	evc_GraphImageRelator::assign( cueGraphPtrA );
	setUpCache();
}

void evc_ScanDispGraphImageRelator::assign( const evc_CueImagePtr& cueImagePtrA ) const
{
	evc_GraphImageRelator::assign( cueImagePtrA );
	setUpCache();
}

void evc_ScanDispGraphImageRelator::setUpCache() const
{
	cacheOnE = useCacheE && !graphE.isNull() && !imageE.isNull() && scanStepE == 1.0f && !imageE->disablesScanCache() && scanWidthE > 0.0f;
	if( !cacheOnE ) return;
	int32 nL = graphE->nodeCount();
	int32 wL = int32( std::ceil( scanWidthE ) );
	cacheOriginsE.size( nL );
	cacheDispsE.size( nL );
	cacheSimsE.size( nL );
	cacheSimsE.fill( 0.0f );
	cacheGridsE.size( ( nL + 1 ) * wL * wL );
}

float evc_ScanDispGraphImageRelator::sim( const ege_Cluster2D& posArrA, ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const
{
	if( !cacheOnE ) return sim( graph(), posArrA, image(), dispArrA, simArrA );
	const evc_CueCollection& cuesL = graph().cueCollection();
	const evc_CueImage& imageL = image();
	int32 nL = posArrA.size();
	checkCount( posArrA, cuesL, "float evc_ScanDispGraphImageRelator::sim( const ege_Cluster2D& posArrA, ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const" );
	if( nL > cacheSimsE.size() )
		throw ert_Error( "float evc_ScanDispGraphImageRelator::sim( const ege_Cluster2D& posArrA, ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const:\n"
		                 "%i positions for a cache of %i nodes", nL, cacheSimsE.size() );
	dispArrA.size( nL );
	simArrA.size( nL );
	int32 wL = int32( std::ceil( scanWidthE ) );
	float halfL = float( double( scanWidthE ) / 2.0 );
	float* scratchL = cacheGridsE.data() + int64( cacheSimsE.size() ) * wL * wL;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ets_Float2DVec& pL = posArrA[ iL ];
		float x0L = pL.x - halfL;
		float y0L = pL.y - halfL;
		// the shift of the square in whole pixels (rounding the shift, not each corner: corners at
		// exactly .5 would round to even and turn a move of one pixel into none or two)
		int32 dxL = int32( lrintf( x0L - cacheOriginsE[ iL ].x ) );
		int32 dyL = int32( lrintf( y0L - cacheOriginsE[ iL ].y ) );
		bool validL = cacheSimsE[ iL ] != 0.0f;
		if( !( validL && dxL == 0 && dyL == 0 ) )
		{
			const evc_Cue& cueL = cuesL.cue( iL );
			float* gridL = cacheGridsE.data() + int64( iL ) * wL * wL;
			float bestL = cueL.sim( imageL.cue( pL.x, pL.y ) );
			ets_Float2DVec bestPosL = pL;
			for( int32 gyL = 0; gyL < wL; gyL++ )
			{
				for( int32 gxL = 0; gxL < wL; gxL++ )
				{
					float xL = x0L + float( gxL );
					float yL = y0L + float( gyL );
					int32 cxL = gxL + dxL;
					int32 cyL = gyL + dyL;
					float sL = 0.0f;
					if( validL && cxL >= 0 && cxL < wL && cyL >= 0 && cyL < wL ) sL = gridL[ cxL + wL * cyL ];
					else sL = cueL.sim( imageL.cue( xL, yL ) );
					scratchL[ gxL + wL * gyL ] = sL;
					if( sL > bestL )
					{
						bestL = sL;
						bestPosL = ets_Float2DVec( xL, yL );
					}
				}
			}
			cacheDispsE[ iL ] = bestPosL - pL;
			cacheSimsE[ iL ] = bestL;
			cacheOriginsE[ iL ] = ets_Float2DVec( x0L, y0L );
			for( int32 kL = 0; kL < wL * wL; kL++ ) gridL[ kL ] = scratchL[ kL ];
		}
		dispArrA[ iL ] = cacheDispsE[ iL ];
		simArrA[ iL ] = cacheSimsE[ iL ];
	}
	return simArrA.mean();
}

float evc_ScanDispGraphImageRelator::nodeSim( int32 nodeA, const ets_Float2DVec& posA, ets_Float2DVec& dispA ) const
{
	return nodeSearch( graph().cueCollection().cue( nodeA ), posA, image(), dispA );
}
