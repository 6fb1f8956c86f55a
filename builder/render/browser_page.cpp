/*
 * Renders the drill as a single HTML page whose script does the paging. BrowserPage joins fixed
 * pieces of text in a set order and puts the title, the card count, the card tables and, where
 * declared, the languages between them. Card texts become page markup, then script strings, and
 * fill the tables strq and stra. The script works out sections and status lines itself: curi is
 * the position, index maps positions to cards, qa swaps the sides, and Show redraws from these.
 */
#include "builder/render/browser_page.h"

#include <string>

#include "builder/markup/card_markup.h"
#include "builder/markup/markup_escape.h"

namespace {

// The byte order mark takes the place of the three spaces that open the first line. The
// page may run only its own inline script and load nothing at all, whatever a card holds.
constexpr std::string_view kPageStart =
    "\xEF\xBB\xBF<html>\n"
    "<head>\n"
    "<meta http-equiv=\"Content-type\" content=\"text/html; charset=UTF-8\"></meta>\n"
    "<meta http-equiv=\"Content-Security-Policy\" "
    "content=\"default-src 'none'; script-src 'unsafe-inline'\"></meta>\n"
    "<title>";
constexpr std::string_view kAfterTitle =
    "</title>\n"
    "<script language=\"javascript\">\n"
    "var num=";
// The leading semicolon ends the "var num=" of the piece before, once the count has been written.
// The tables declared here must come ahead of the card lines that fill them.
constexpr std::string_view kAfterCount = R"page(;
var qa=0;
var rndm=0;
var curi=0;
var hint=0;
var strq=new Array(num);
var stra=new Array(num);
)page";
// This piece stops inside Show, just after q1, a1 and q2 are looked up. The text that follows it
// must continue that function's body, which lets the language lines be put in or left out at this
// point.
constexpr std::string_view kScriptStart = R"page(var index=new Array(num+1);
function InitIndex(){
  var i;
  for(i=0;i<=num;i++){
    index[i]=i;
  }
}
function Show(){
  var index1;
  index1=index[curi-1];
  var q1,a1,q2;
  var status;
  hint=0;
  status=document.getElementById("status");
  status.innerHTML="Section&nbsp;"+Math.floor(curi/10+1)+"&nbsp;&nbsp;&nbsp;Number&nbsp;"+Math.floor(curi+1);
  q1=document.getElementById("q1");
  a1=document.getElementById("a1");
  q2=document.getElementById("q2");
)page";
// Where the folder declares its sides' languages, each line takes the language of the side
// that it shows, which "QA" swaps; the hint shows the answer where the answer stands.
constexpr std::string_view kSideLanguages = R"page(  q1.lang=qa==0?langq:langa;
  a1.lang=qa==0?langa:langq;
  q2.lang=q1.lang;
)page";
// The position curi runs from 0 to num, where num means that all cards are passed. The back button
// goes to the start of its ten, or to the ten before when already there: 23 goes to 20, 20 to 10,
// and 0 stays. The forward button goes from 23 to 30 if num is above 30. Shuffling starts from the
// card order and stays inside blocks: 95 cards in R40 give blocks of 40, 40 and 15. Each hint
// shows four more characters of the answer until Show resets the count.
constexpr std::string_view kScriptAndBody = R"page(  if(curi-1>=0){
      if(qa==0){
        q1.innerHTML=strq[index[curi-1]];
        a1.innerHTML=stra[index[curi-1]];
      }
      else{
        q1.innerHTML=stra[index[curi-1]];
        a1.innerHTML=strq[index[curi-1]];
      }
  }
  else{
      q1.innerHTML="&nbsp;";
      a1.innerHTML="&nbsp;";
  }
  if(curi<num){
    if(qa==0){
      q2.innerHTML=strq[index[curi]];
    }
    else{
      q2.innerHTML=stra[index[curi]];
    }
  }
  else{
     q2.innerHTML="&nbsp;";
  }
}
function funcNext(add){
   if(curi+add>=0 && curi+add<=num){
     curi+=add;
     Show();
   }
}
function funcRR(){
  var i10=Math.floor(curi/10);
  if(curi==i10*10){
     if((i10-1)*10>=0){
       curi=(i10-1)*10;
     }
  }
  else{
     curi=i10*10;
  }
  Show();
}
function funcFF(){
  var i10=Math.floor(curi/10);
  if((i10+1)*10<num){
    curi=(i10+1)*10;
  }
  Show();
}
function funcQA(){
  var qabtn=document.getElementById("qa");
  if(qa==0){
    qa=1;
    qabtn.value=" AQ ";
  }
  else{
    qa=0;
    qabtn.value=" QA ";
  }
  Show();
}
function funcMakeRndSub(i0,rndnum){
  var i;
  for(i=0;i<rndnum;i++){
    var rndi = Math.floor(Math.random()*rndnum);
    var value = index[i0];
    index[i0] = index[i0+rndi];
    index[i0+rndi]=value;
  }
}
function funcMakeRnd(num2){
  InitIndex();
  if(num2==1){
    return;
  }
  var i;
  for(i=0;i<num;i=i+num2){
    var num3=num2;
    if(i+num2>num){
      num3=num-i;
    }
    funcMakeRndSub(i,num3);
  }
}
function funcRND(){
  var rndmbtn=document.getElementById("rndm");
  rndm++;
  if(rndm==4){
    rndm=0;
  }
  var nm="   N   ";
  var num2=1;
  if(rndm==1){
    nm=" R10 ";
    num2=10;
  }
  if(rndm==2){
    nm=" R40 ";
    num2=40;
  }
  if(rndm==3){
    nm="RALL";
    num2=num;
  }
  rndmbtn.value=nm;
  funcMakeRnd(num2);
  Show();
}
function funcOption(){
  var jmpindex=document.getElementById("jmpindex");
  var str="<select id=\"jmp\" OnChange=\"javascript:funcJump()\">";
  var maxnum=Math.floor(num/10);
  if(maxnum*10<num){
    maxnum++;
  }
  var i;
  for(i=0;i<maxnum;i++){
    str+="<option value=\""+(i*10)+"\">Section "+(i+1)+"</option>\n";
  }
  str+="</select>";
  jmpindex.innerHTML=str;
}
function funcJump(){
  var jmp=document.getElementById("jmp");
  curi=parseInt(jmp.options[jmp.selectedIndex].value);
  Show();
}
function funcHint(){
  if(curi>=num){
    return;
  }
  hint=hint+4;
  var q1,a1,q2;
  q1=document.getElementById("q1");
  a1=document.getElementById("a1");
  q2=document.getElementById("q2");
  q1.innerHTML="[HINT]";
  if(qa==0){
       a1.innerHTML=stra[index[curi]].substring(0,hint);
  }
  else{
       a1.innerHTML=strq[index[curi]].substring(0,hint);
  }
}
function Init(){
  InitIndex();
  funcOption();
  Show();
}
</script>
</head>
<body onLoad="Init()">
<input id="qa" type="button" value=" QA " onClick="javascript:funcQA()"/><input id="rndm" type="button" value="   N   " onClick="javascript:funcRND()"/>
<br/>
<br/>
<div id="status"></div>
<br/>
<br/>
<div id="q1">
</div>
<br/>
<div id="a1">
</div>
<br/>
<br/>
<br/>
<div id="q2">
</div>
<br/>
<br/>
<input type="button" value="<<" OnClick="javascript:funcRR()"/><input type="button" value="  <  " OnClick="javascript:funcNext(-1)"/><input type="button" value="    >    " OnClick="javascript:funcNext(1)"/><input type="button" value=">>" OnClick="javascript:funcFF()"/>&nbsp;&nbsp;<input type="button" value="HINT" OnClick="javascript:funcHint()"/>
<br/>
<br/>
<div id="jmpindex"></div><input type="button" value="JUMP" OnClick="javascript:funcJump()"/>
</body>
</html>
)page";

// The UTF-8 bytes of U+2028 and U+2029. Older script engines take both as line ends, which may not
// stand raw inside a quoted string and would stop the whole script from parsing.
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

void AppendCardLine(std::string& page, std::string_view table, std::size_t index,
                    std::string_view text) {
    page += table;
    page += '[';
    page += std::to_string(index);
    page += "]=\"";
    // The order matters: the script engine undoes the string escapes first, and innerHTML then
    // reads the markup that is left. A line comes out as strq[0]="text"; with the index counting
    // from 0.
    page += EscapeScriptString(CardMarkupForHtml(text));
    page += "\";\n";
}

}  // namespace

// Makes text fit between double quotes in a script element without changing what the script reads
// back: a"b is written a\"b. Bytes with no rule of their own, other UTF-8 sequences included, are
// copied as they are.
std::string EscapeScriptString(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i);
        const char byte = text[i];
        if (byte == '\\' || byte == '"') {
            escaped += '\\';
            escaped += byte;
        } else if (byte == '\n') {
            escaped += "\\n";
        } else if (byte == '\r') {
            escaped += "\\r";
        } else if (rest.starts_with(kLineSeparator)) {
            escaped += "\\u2028";
            // The sequence is three bytes long: this skips two and the loop's own step takes the
            // third. The branches below advance in the same way.
            i += kLineSeparator.size() - 1;
        } else if (rest.starts_with(kParagraphSeparator)) {
            escaped += "\\u2029";
            i += kParagraphSeparator.size() - 1;
        } else if (rest.starts_with("</")) {
            // An end tag inside a script element ends the element wherever it stands.
            escaped += "<\\/";
            // In a script string \/ is read as a plain slash, so the card still gets its end tag
            // when the page shows it.
            ++i;
        } else if (rest.starts_with("<!--")) {
            // A comment opener would let a later "<script" keep the page's own end tag from
            // closing the script.
            escaped += "<\\!--";
            i += 3;
        } else {
            escaped += byte;
        }
    }
    return escaped;
}

std::string BrowserPage(const BookModel& model, std::string_view questionLanguage,
                        std::string_view answerLanguage) {
    // One declared language is enough to write both variables, since the language lines read both.
    // The side without one gets an empty string.
    const bool languages = !questionLanguage.empty() || !answerLanguage.empty();
    std::string page;
    page.reserve(kScriptStart.size() + kScriptAndBody.size() + 1024 + model.cards.size() * 2 * 96);
    page += kPageStart;
    AppendEscapedMarkup(page, model.outputName);
    page += kAfterTitle;
    page += std::to_string(model.cards.size());
    page += kAfterCount;
    // The loop has the same bound as the count written above, so entries 0 to num - 1 of both
    // tables are filled.
    for (std::size_t i = 0; i < model.cards.size(); ++i) {
        AppendCardLine(page, "strq", i, model.cards[i].question);
        AppendCardLine(page, "stra", i, model.cards[i].answer);
    }
    if (languages) {
        // Tags are letters, digits and hyphens: nothing in them needs escaping.
        page += "var langq=\"";
        page += questionLanguage;
        page += "\";\nvar langa=\"";
        page += answerLanguage;
        page += "\";\n";
    }
    page += kScriptStart;
    if (languages)
        page += kSideLanguages;
    page += kScriptAndBody;
    return page;
}
